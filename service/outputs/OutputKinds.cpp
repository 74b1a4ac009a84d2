/*
 * Makes a new set of kinds at each call. A kind such as `PictureKind` stores the options it reads
 * in itself, so the set that read the command line must also open the outputs.
 */
#include "service/outputs/OutputKinds.hpp"

#include "service/outputs/NotificationOutput.hpp"
#include "service/outputs/TextLineOutput.hpp"
#include "service/outputs/TrayOutput.hpp"
#include "service/outputs/WindowOutput.hpp"

namespace oru::service {

OutputKinds outputKinds() {
    return OutputKinds{
        .pictures = std::make_shared<PictureKind>(),
        .others =
            {
                std::make_shared<TextLineKind>(),
                std::make_shared<WindowKind>(),
                std::make_shared<NotificationKind>(),
                std::make_shared<TrayKind>(),
            },
    };
}

}  // namespace oru::service
