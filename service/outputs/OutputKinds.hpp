#pragma once

// Every kind of output the service has, in the order in which the service shows an entry in
// them, each with its options still to be given. Pictures are the service's own: they are drawn
// unless an output that stands in for them is all that was asked for.

#include "service/outputs/OutputKind.hpp"
#include "service/outputs/PictureOutput.hpp"

#include <memory>
#include <vector>

namespace oru::service {

struct OutputKinds {
    std::shared_ptr<PictureKind> pictures;
    // Every other kind, pictures excluded.
    std::vector<std::shared_ptr<OutputKind>> others;
};

OutputKinds outputKinds();

}  // namespace oru::service
