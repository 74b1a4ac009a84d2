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
// What each kind of view answers, and where it places its content, is written where the code
// that lays it out is declared: StackLayout.hpp (stacks, spacers, groups), TextLayout.hpp
// (texts, labels), ShapeLayout.hpp (shapes, geometry readers), ProgressLayout.hpp,
// FrameLayout.hpp (frames, padding) and ModifierLayout.hpp (the other modifiers).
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

namespace oru::platform::views {

// The view as a widget of `widgetSize`: the root is a "Widget" node at (0, 0) whose frame is
// the whole widget and that carries the widget's URL (the first one the content records).
// Its first child is a Rectangle filling the widget with the container background colour, when
// the view has one (the first `containerBackground` found from the root down, outside readers'
// and styles' content); the content, proposed the widget's size, follows, placed in the middle
// of the widget on each axis on which it answers less than the widget (at the widget's edge on
// an axis on which it takes the whole widget).
LaidOutView layout(const View& root, Size widgetSize, const TextMeasurer& measurer,
                   Environment initial = {});

// One view proposed `proposal` and placed at (0, 0), without the widget root.
LaidOutView layoutView(const View& view, ProposedSize proposal, const TextMeasurer& measurer,
                       const Environment& environment = {});

}  // namespace oru::platform::views
