#pragma once

// One way in which the widget service puts the current entry before the user: pictures on disk,
// windows on the desktop, lines of text for a bar. The service tells each output the entry to
// show whenever what it shows changes, and tells it when the service stops; the output says
// whether the entry reached the user.
//
// A new kind of output is one file pair: the output, and its `OutputKind` (its options on the
// command line and how it opens), registered with one line in `OutputKinds.cpp`.

#include "service/outputs/ShownEntry.hpp"

namespace oru::service {

// What became of an entry handed to an output.
enum class Delivery {
    shown,   // the user sees it (or already saw the same)
    failed,  // it did not reach the user; the output said why on standard error
    closed,  // whoever read the output has gone for good: the service has nobody to serve
};

class Output {
public:
    Output() = default;
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;
    virtual ~Output() = default;

    // Every output of the service is open, and the first entry comes next: what the output has
    // to say at the start is said now, so that nothing is said by a service that then fails
    // to open another output.
    virtual void begin() {}

    // Shows `entry` from now on.
    [[nodiscard]] virtual Delivery show(const ShownEntry& entry) = 0;

    // The user asked for the service once more (started it again from the desktop's menu):
    // the output shows again what they closed of it.
    virtual void showAgain() {}

    // The service stops: the output lets go of what it shows on the desktop. Nothing is shown
    // after it.
    virtual void stop() {}
};

}  // namespace oru::service
