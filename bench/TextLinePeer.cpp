// The floor of a bar's text service: a program that loads ICU and GLib, formats a percentage
// and a moment from a date skeleton in English, prints one line for a bar, and then waits in a
// GLib main loop until SIGTERM, as the service waits for its next change. What it holds in
// memory and how soon its line comes are what bench/text_service_speed.py holds the widget's
// text service against.

#include <glib-unix.h>
#include <glib.h>
#include <unicode/calendar.h>
#include <unicode/datefmt.h>
#include <unicode/numberformatter.h>
#include <unicode/unistr.h>

#include <csignal>
#include <cstdio>
#include <memory>
#include <string>

namespace {

gboolean quit(gpointer loop) {
    g_main_loop_quit(static_cast<GMainLoop*>(loop));
    return G_SOURCE_REMOVE;
}

}  // namespace

int main() {
    const icu::Locale english("en");
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString percent = icu::number::NumberFormatter::withLocale(english)
                                           .unit(icu::NoUnit::percent())
                                           .formatDouble(60, status)
                                           .toString(status);
    const std::unique_ptr<icu::DateFormat> date(
        icu::DateFormat::createInstanceForSkeleton("MMMdjmm", english, status));
    icu::UnicodeString moment;
    if (date) date->format(icu::Calendar::getNow(), moment);
    if (U_FAILURE(status)) return 1;
    std::string line;
    (percent + " " + moment).toUTF8String(line);
    std::printf("{\"text\":\"%s\"}\n", line.c_str());
    std::fflush(stdout);

    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
    g_unix_signal_add(SIGTERM, &quit, loop);
    g_main_loop_run(loop);
    g_main_loop_unref(loop);
    return 0;
}
