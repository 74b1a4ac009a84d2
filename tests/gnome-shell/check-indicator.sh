#!/usr/bin/env bash
# The GNOME Shell indicator in a real GNOME Shell: installs the build into a scratch home's
# ~/.local as a user would, starts a headless shell there with the extension enabled, and
# checks through the shell's own D-Bus interface that the extension is enabled without error,
# that its label and menu show what the installed widget says about what the real bridge
# published, that its menu opens the usage page, that a second publish changes the label, that a widget that dies is started
# again, and that disabling the extension ends the widget.
#
# Usage: check-indicator.sh BUILD_DIR [SCREENSHOT.png]
# Skipped (77) where GNOME Shell is not installed.
set -euo pipefail
build=$1
screenshot=${2:-}
uuid=oru-quota@app.oru

# Inside the session, fd 3 is the test's standard error: the buses' own chatter goes to a log.
fail() { echo "check-indicator: $*" >&3; exit 1; }
command -v gnome-shell >/dev/null || { echo "check-indicator: no gnome-shell" >&2; exit 77; }

if [[ -z "${ORU_INSIDE_SESSION:-}" ]]; then
    exec 3>&2
    scratch=$(mktemp -d "${TMPDIR:-/tmp}/oru-gnome.XXXXXX")
    trap 'rm -rf "$scratch"' EXIT
    mkdir -m 700 "$scratch/runtime"
    export HOME="$scratch/home" XDG_RUNTIME_DIR="$scratch/runtime"
    export XDG_DATA_HOME="$HOME/.local/share" XDG_CONFIG_HOME="$HOME/.config" \
        XDG_STATE_HOME="$HOME/.local/state" XDG_CACHE_HOME="$HOME/.cache"
    mkdir -p "$HOME"
    cmake --install "$build" --prefix "$HOME/.local" >/dev/null
    unset DISPLAY WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS
    status=0
    ORU_INSIDE_SESSION=1 dbus-run-session -- bash "${BASH_SOURCE[0]}" "$@" \
        >"$scratch/session.log" 2>&1 || status=$?
    ((status == 0)) || tail -n 20 "$scratch/session.log" >&2
    exit "$status"
fi

bin="$HOME/.local/bin"
[[ -f "$XDG_DATA_HOME/gnome-shell/extensions/$uuid/extension.js" ]] ||
    fail "the extension is not installed into the user's extensions folder"

# The shell's login-manager code wants a system bus; a stand-in of our own does.
dbus-daemon --config-file=/usr/share/dbus-1/session.conf \
    --address="unix:path=$XDG_RUNTIME_DIR/system-bus" --nofork --nopidfile &
system_bus=$!
export DBUS_SYSTEM_BUS_ADDRESS="unix:path=$XDG_RUNTIME_DIR/system-bus"

shell_call() {
    gdbus call --session --dest org.gnome.Shell --object-path /org/gnome/Shell "$@"
}
# Evaluates JavaScript in the shell; prints the value, or nothing when it fails.
shell_eval() {
    local said
    said=$(shell_call --method org.gnome.Shell.Eval "$1" 2>/dev/null) || return 0
    [[ "$said" == "(true, "* ]] || return 0
    said=${said#"(true, '"}
    printf '%s' "${said%"')"}"
}
# Waits up to $1 seconds for the command after it to succeed.
eventually() {
    local seconds=$1; shift
    local until=$((SECONDS + seconds))
    until "$@"; do
        ((SECONDS < until)) || return 1
        sleep 0.2
    done
}

# What the bridge publishes: Alpha with a week 97 % used, then 60 % used.
publish() {
    local used=$1 now
    now=$(($(date +%s) * 1000))
    printf '{"updatedAt":%s,"hostCount":1,"locale":"en_US","reports":[{"id":"studio/alpha",%s' \
        "$now" '"hostName":"studio","providerName":"Alpha","plan":"Pro","status":"available",' \
        >"$XDG_RUNTIME_DIR/snapshot.json"
    printf '"balances":[],"windows":[{"id":"week","label":"Week","usedPct":%s}]}]}\n' "$used" \
        >>"$XDG_RUNTIME_DIR/snapshot.json"
    "$bin/oru-widget-bridge" <"$XDG_RUNTIME_DIR/snapshot.json" || fail "the bridge refused a snapshot"
}
publish 97

gsettings set org.gnome.shell disable-user-extensions false
gsettings set org.gnome.shell enabled-extensions "['$uuid']"

gnome-shell --headless --wayland --no-x11 --virtual-monitor 1280x800 --unsafe-mode &
shell=$!
stop() {
    shell_eval 'global.context.terminate(); 0' >/dev/null
    sleep 0.5
    kill "$shell" "$system_bus" 2>/dev/null || true
    wait 2>/dev/null || true
}
trap stop EXIT

# The extension's state as the shell reports it: 1 enabled, 3 an error (with its text).
extension_state() {
    local info
    info=$(shell_call --method org.gnome.Shell.Extensions.GetExtensionInfo "$uuid" 2>/dev/null) ||
        return 1
    state=$(sed -n "s/.*'state': <\([0-9.]*\)>.*/\1/p" <<<"$info")
    error=$(sed -n "s/.*'error': <'\([^']*\)'>.*/\1/p" <<<"$info")
    [[ -n "$state" && "$state" != 0* ]]
}
eventually 60 extension_state || fail "the shell did not report the extension"
[[ "$state" == 1.0 ]] || fail "the extension's state is $state: ${error:-no error given}"
shell_eval 'Main.overview.hide(); 0' >/dev/null

indicator='Main.panel.statusArea["oru-quota"]'
# The label without the isolating marks around its values, which show as nothing.
label() {
    shell_eval "$indicator._label.text.replace(/[\\u2066-\\u2069]/g, '')"
}
label_is() { [[ "$(label)" == "\"$1\"" ]]; }
eventually 20 label_is "Alpha 3%" || fail "the label says $(label), not Alpha 3%"

menu=$(shell_eval "$indicator.menu._getMenuItems().flatMap(item =>
    item._getMenuItems ? item._getMenuItems() : [item]).filter(item => item.visible && item.label)
    .map(item => item.label.text.replace(/[\\u2066-\\u2069]/g, ''))")
for line in '"Oru Quota"' '"Alpha · Pro · studio"' '"  3% left (Week) · Waiting for reset"' \
    '"Updated just now"' '"Open usage page"'; do
    [[ "$menu" == *"$line"* ]] || fail "the menu lacks $line: $menu"
done

if [[ -n "$screenshot" ]]; then
    shell_call --method org.gnome.Shell.Eval "$indicator.menu.open(); 0" >/dev/null
    sleep 1
    gdbus call --session --dest org.gnome.Shell.Screenshot --object-path /org/gnome/Shell/Screenshot \
        --method org.gnome.Shell.Screenshot.ScreenshotArea 960 0 320 250 false \
        "$(realpath "$screenshot")" >/dev/null || fail "no screenshot"
    shell_eval "$indicator.menu.close(); 0" >/dev/null
fi

# "Open usage page" opens the URL with the user's handler of its scheme.
mkdir -p "$XDG_DATA_HOME/applications"
cat >"$XDG_DATA_HOME/applications/usage-opener.desktop" <<END
[Desktop Entry]
Type=Application
Name=Usage opener
Exec=sh -c 'echo "\$1" >"$XDG_RUNTIME_DIR/opened"' sh %u
MimeType=x-scheme-handler/oru;
NoDisplay=true
END
printf '[Default Applications]\nx-scheme-handler/oru=usage-opener.desktop\n' \
    >"$XDG_CONFIG_HOME/mimeapps.list"
shell_eval "$indicator._open.activate(null); 0" >/dev/null
opened() { [[ "$(cat "$XDG_RUNTIME_DIR/opened" 2>/dev/null)" == "oru://usage" ]]; }
eventually 10 opened || fail "Open usage page did not open oru://usage"

publish 40
eventually 20 label_is "Alpha 60%" || fail "after a publish the label says $(label), not Alpha 60%"


# The widget the indicator runs, as the process it is.
widget_pid() { pgrep -u "$(id -u)" -f "^$bin/oru-quota-widget --text json\$" | head -1; }
first=$(widget_pid)
[[ -n "$first" ]] || fail "no widget runs for the indicator"
kill -KILL "$first"
restarted() { local pid; pid=$(widget_pid); [[ -n "$pid" && "$pid" != "$first" ]]; }
eventually 10 restarted || fail "the widget was not started again after it died"
publish 97
eventually 20 label_is "Alpha 3%" || fail "after a restart the label says $(label), not Alpha 3%"

gnome-extensions disable "$uuid" 2>/dev/null ||
    shell_call --method org.gnome.Shell.Extensions.DisableExtension "$uuid" >/dev/null
no_widget() { [[ -z "$(widget_pid)" ]]; }
eventually 10 no_widget || fail "the widget still runs after the extension was disabled"
echo "check-indicator: the indicator shows the widget's line and menu, and follows publishes"
