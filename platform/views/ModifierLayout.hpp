#pragma once

// The modifiers that answer what their content answers: environment, background, clip,
// container background, URL and accessibility.

#include "platform/views/Geometry.hpp"
#include "platform/views/LaidOutView.hpp"
#include "platform/views/Layouter.hpp"
#include "platform/views/View.hpp"

namespace oru::platform::views::detail {

// An environment modifier answers what its content answers.
LaidOutView lay(const Layouter& layouter, const EnvironmentNode& modifier, ProposedSize proposal,
                const Environment& environment);

// Background: the content answers; the background is proposed the content's size and
// centred on it, behind it.
LaidOutView lay(const Layouter& layouter, const BackgroundNode& background, ProposedSize proposal,
                const Environment& environment);

// Clip, container background, URL and accessibility modifiers answer what their content
// answers.
LaidOutView lay(const Layouter& layouter, const ClipNode& clip, ProposedSize proposal,
                const Environment& environment);

LaidOutView lay(const Layouter& layouter, const ContainerBackgroundNode& modifier,
                ProposedSize proposal, const Environment& environment);

LaidOutView lay(const Layouter& layouter, const WidgetURLNode& modifier, ProposedSize proposal,
                const Environment& environment);

// The outer of two accessibility modifiers replaces what the inner one set.
LaidOutView lay(const Layouter& layouter, const AccessibilityNode& modifier, ProposedSize proposal,
                const Environment& environment);

}  // namespace oru::platform::views::detail
