// oru-quota-widget: hands the process to the widget service for the widget it declares.

#include "model/WidgetConfig.hpp"
#include "platform/widgetkit/WidgetMain.hpp"
#include "widget/timeline/OruQuotaWidget.hpp"

int main(int argc, char** argv) {
    return platform::widgetMain<oru::OruQuotaWidget>(
        argc, argv, {.applicationGroup = std::string(oru::WidgetConfig::appGroup)});
}
