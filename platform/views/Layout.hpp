#pragma once

// Layout: a view, a size and a text measurer in, the placed tree out. Layout is a pure
// function of its arguments; it keeps nothing between calls. Stacks ask their children for
// their minimum and maximum before proposing, so the content functions of readers and progress
// view styles run once for every proposal they receive: they must be pure too.
//
// The protocol. A parent proposes a size to a child; each dimension is a length, none (the
// child's ideal length), zero or infinity (its minimum and maximum). The child answers the
// size it chooses, which may differ from the proposal; it never learns its position. The
// parent then places the child in its own frame by alignment.
//
// What each view answers and how it places its content:
// - Stacks (VStack along y, HStack along x). The spacing (default 8) between adjacent children
//   is taken off the proposed length. Each child's flexibility is its answer to infinity minus
//   its answer to zero along the axis. Children are visited from the least flexible to the
//   most (written order among equals); each is proposed the remaining length divided by the
//   number of children not yet visited (never less than zero), and its answer is taken off the
//   remaining length. Across the axis every child is proposed the stack's proposal. Proposed
//   no length (or infinity), every child is proposed just that. The stack answers the sum of
//   its children's lengths plus the spacing, and across the axis the largest child. Children
//   are placed in written order and aligned across the axis by the stack's alignment. Children
//   of a Group or ForEach count as children of the stack.
// - Spacer: in a stack, its minimum length (default 8) or more, as proposed, along the axis and
//   zero across it, so that spacers share the free length equally. Elsewhere, the proposal.
// - Text: wrapped to the proposed width (one line for none or infinity) by the measurer, never
//   wider than its single line; with a line limit, cut with "…" by the measurer. The proposed
//   height is not consulted. Under `layout`, the measurer is told the widget's size, so that
//   of a text far longer than can show it measures, and the node keeps, only the beginning
//   that can be seen (`visibleTextLength`): enough to fill every line that the line limit or
//   the widget's height allows, so a text runs past the widget's edges as it would whole.
// - Label: its image and its title side by side, 4 points apart, centred vertically.
// - Rectangle, Capsule, GeometryReader: the whole proposal (10 points for a dimension proposed
//   none). A reader's content is made for that size, proposed it, and placed at the top
//   leading corner.
// - ProgressView: what the view of its style answers, laid out with the same proposal.
// - Fixed frame: proposes its fixed lengths and the proposal's other lengths to its content,
//   answers its fixed lengths and the content's other lengths, and places the content inside
//   by its alignment.
// - Flexible frame: a dimension proposed none takes the ideal length when there is one. The
//   content is proposed that, clamped between the minimum and the maximum. The frame answers
//   the proposal clamped between the minimum and the maximum, where a missing bound is the
//   content's answer (so with only an infinite maximum it answers the whole proposal, and never
//   less than its content); proposed none, the content's answer clamped the same way. The
//   content is placed inside by the frame's alignment.
// - Padding: proposes the proposal less the insets (not below zero), answers the content's
//   answer plus the insets, and places the content inside them.
// - Background: the content answers; the background is proposed the content's size and
//   centred on it, behind it.
// - Clip, environment, container background, URL and accessibility modifiers answer what their
//   content answers.
//
// Right to left (the environment's layout direction) mirrors horizontal placement only:
// leading means the right edge, so leading alignments, leading insets and a reader's content
// go to the right and horizontal stacks run from right to left. Texts get the direction as
// their base direction. Vertical placement does not change.
//
// The placed tree. Frames are in widget coordinates. Modifiers that only change the
// environment leave no node; URL and accessibility modifiers mark the node of their content.
// Frames, padding, backgrounds (children: background, then content) and clips (with `clip`)
// keep a node of their own. A Label has the children "Image" and "Text"; a ProgressView has the
// view of its style as its only child; a GeometryReader its content.

#include "platform/views/LaidOutView.hpp"
#include "platform/views/TextMeasurer.hpp"
#include "platform/views/View.hpp"

namespace platform::views {

// The view as a widget of `widgetSize`: the root is a "Widget" node at (0, 0) whose frame is
// the whole widget and that carries the widget's URL (the first one the content records).
// Its first child is a Rectangle filling the widget with the container background colour, when
// the view has one (the first `containerBackground` found from the root down, outside readers'
// and styles' content); the content, proposed the widget's size and placed at (0, 0), follows.
LaidOutView layout(const View& root, Size widgetSize, const TextMeasurer& measurer,
                   Environment initial = {});

// One view proposed `proposal` and placed at (0, 0), without the widget root.
LaidOutView layoutView(const View& view, ProposedSize proposal, const TextMeasurer& measurer,
                       const Environment& environment = {});

}  // namespace platform::views
