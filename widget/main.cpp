// oru-quota-widget: hands the process to the widget service for the widget it declares.

#include "model/WidgetConfig.hpp"
#include "service/WidgetMain.hpp"
#include "widget/OruQuotaWidget.hpp"

int main(int argc, char** argv) {
    return oru::service::widgetMain<oru::OruQuotaWidget>(
        argc, argv, {.applicationGroup = std::string(oru::WidgetConfig::appGroup)});
}
