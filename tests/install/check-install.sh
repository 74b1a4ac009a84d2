#!/usr/bin/env bash
# Installs the build into a scratch prefix and checks that the installed programs work from
# there: the widget finds its string tables and draws; the user units, the autostart entry and
# the application entry start the installed widget, pass systemd's and the desktop entry
# validator's checks where those tools are available, and stop it from restarting in a loop;
# the application's icon is installed and draws; the manual pages are installed where man finds
# them by the programs' names, and the shell completions where bash-completion, zsh and fish
# look for a program's.
#
# Usage: check-install.sh BUILD_DIR
set -euo pipefail
build=$1
scratch=$(mktemp -d "${TMPDIR:-/tmp}/oru-install.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
prefix="$scratch/prefix"

fail() { echo "check-install: $*" >&2; exit 1; }

# Whatever the installed programs keep goes into the scratch directory.
mkdir -m 700 "$scratch/runtime"
export XDG_RUNTIME_DIR="$scratch/runtime" XDG_DATA_HOME="$scratch/data" \
    XDG_STATE_HOME="$scratch/state" XDG_CONFIG_HOME="$scratch/config" HOME="$scratch/home"

cmake --install "$build" --prefix "$prefix" >/dev/null

for file in bin/oru-widget-bridge bin/oru-quota-widget; do
    [[ -x "$prefix/$file" ]] || fail "$file is not installed"
done
[[ -f "$prefix/lib/oru-quota-widget/oru-desktop-window.so" ]] || fail "the window module is not installed"
[[ -f "$prefix/lib/oru-quota-widget/oru-drawing.so" ]] || fail "the drawing module is not installed"
[[ -f "$prefix/lib/oru-quota-widget/oru-session-bus.so" ]] ||
    fail "the session bus module is not installed"
[[ -f "$prefix/share/oru-quota-widget/resources/de.lproj/Localizable.strings" ]] ||
    fail "the widget's string tables are not installed"

widget="$prefix/bin/oru-quota-widget"

# The user units: pictures only, and the widget on the desktop with a picture directory of its
# own, so that both can run. Neither restarts after a status that another start would repeat:
# no display (69), another service drawing into the same directory (75).
units="$prefix/lib/systemd/user"
declare -A starts=(
    [oru-quota-widget.service]="$widget"
    [oru-quota-widget-desktop.service]="$widget --window --notify --output %t/oru-quota-widget-desktop"
)
for name in "${!starts[@]}"; do
    unit="$units/$name"
    [[ -f "$unit" ]] || fail "the user unit $name is not installed"
    grep -qxF "ExecStart=${starts[$name]}" "$unit" ||
        fail "$name does not start the installed widget"
    prevented=$(sed -n 's/^RestartPreventExitStatus=//p' "$unit")
    for status in 69 75; do
        [[ " $prevented " == *" $status "* ]] || fail "$name restarts after status $status"
    done
    if command -v systemd-analyze >/dev/null; then
        # It reports a value it cannot read and goes on, with status 0.
        verified=$(systemd-analyze verify --user "$unit" 2>&1) ||
            fail "systemd-analyze refuses $name: $verified"
        [[ "$verified" != *"$unit"* ]] || fail "systemd-analyze finds faults in $name: $verified"
    fi
done
grep -qx "WantedBy=graphical-session.target" "$units/oru-quota-widget-desktop.service" ||
    fail "the desktop unit does not start with the graphical session"

# The application entry and the autostart entry run the same command, which draws into the
# desktop unit's picture directory.
application="$prefix/share/applications/app.oru.quota.widget.desktop"
autostart="$prefix/etc/xdg/autostart/app.oru.quota.widget.desktop"
for entry in "$application" "$autostart"; do
    [[ -f "$entry" ]] || fail "${entry#"$prefix/"} is not installed"
    grep -qxF "TryExec=$widget" "$entry" ||
        fail "${entry#"$prefix/"} does not name the installed widget"
    if command -v desktop-file-validate >/dev/null; then
        desktop-file-validate "$entry" || fail "${entry#"$prefix/"} is no valid desktop entry"
    fi
    # Started as the desktop starts it but without a display, the widget takes its picture
    # directory (its lock file is made there), finds no display and ends (status 69); the
    # output ends when it does.
    if command -v gio >/dev/null && gio help launch >/dev/null 2>&1; then
        rm -rf "$XDG_RUNTIME_DIR/oru-quota-widget-desktop"
        said=$(env -u DISPLAY -u WAYLAND_DISPLAY gio launch "$entry" 2>&1) || true
        [[ -f "$XDG_RUNTIME_DIR/oru-quota-widget-desktop/.lock" && "$said" == *"no display"* ]] ||
            fail "${entry#"$prefix/"} does not start the widget on the desktop: $said"
    fi
done
# Sessions that start autostart entries through systemd leave this one to the desktop unit.
generator=/usr/lib/systemd/user-generators/systemd-xdg-autostart-generator
if [[ -x "$generator" ]]; then
    mkdir -p "$scratch/generated"/{normal,early,late}
    XDG_CONFIG_DIRS="$prefix/etc/xdg" "$generator" \
        "$scratch/generated"/{normal,early,late} 2>/dev/null
    generated=$(find "$scratch/generated" -name '*.service')
    [[ -z "$generated" ]] || fail "systemd starts the autostart entry as well: $generated"
fi

icon="$prefix/share/icons/hicolor/scalable/apps/app.oru.quota.widget.svg"
[[ -f "$icon" ]] || fail "the application's icon is not installed"
if command -v rsvg-convert >/dev/null; then
    rsvg-convert -w 48 -h 48 "$icon" -o "$scratch/icon.png" && [[ -s "$scratch/icon.png" ]] ||
        fail "the application's icon does not draw"
fi

# The manual pages, found by name with the prefix's manual folder, and the completions, each
# for its program; bash-completion and fish look in each data folder they are told of
# (XDG_DATA_DIRS, which a session sets).
for program in oru-widget-bridge oru-quota-widget; do
    page="$prefix/share/man/man1/$program.1"
    [[ -f "$page" ]] || fail "the manual page of $program is not installed"
    if command -v man >/dev/null; then
        found=$(MANPATH="$prefix/share/man" man -w "$program" 2>&1) && [[ "$found" == "$page" ]] ||
            fail "man does not find the page of $program in the prefix: $found"
    fi
    bash_completion="$prefix/share/bash-completion/completions/$program"
    [[ -f "$bash_completion" ]] || fail "the bash completion of $program is not installed"
    loader=/usr/share/bash-completion/bash_completion
    if [[ -f $loader ]]; then
        XDG_DATA_DIRS="$prefix/share" bash --norc --noprofile -c \
            'source "$1"; __load_completion "$2" && complete -p "$2"' _ "$loader" "$program" \
            >/dev/null 2>&1 || fail "bash-completion does not load the completion of $program"
    fi
    zsh_completion="$prefix/share/zsh/vendor-completions/_$program"
    [[ -f "$zsh_completion" ]] || fail "the zsh completion of $program is not installed"
    [[ $(head -n 1 "$zsh_completion") == "#compdef $program" ]] ||
        fail "the zsh completion of $program does not name its program"
    fish_completion="$prefix/share/fish/vendor_completions.d/$program.fish"
    [[ -f "$fish_completion" ]] || fail "the fish completion of $program is not installed"
    if command -v fish >/dev/null; then
        # fish loads the completion of a program that it finds on the path.
        offered=$(PATH="$prefix/bin:$PATH" XDG_DATA_DIRS="$prefix/share" \
                  fish -c "complete -C '$program --'") &&
            [[ "$offered" == *--help* ]] ||
            fail "fish does not load the completion of $program: $offered"
    fi
done

# The installed widget, run from elsewhere, speaks German from the installed tables, and the
# bridge's snapshot reaches its pictures.
cd "$scratch"
export LANGUAGE=de LANG=C.UTF-8
gallery=$("$prefix/bin/oru-quota-widget" gallery)
[[ "$gallery" == *'"displayName":"Oru-Kontingent"'* ]] || fail "gallery without German texts: $gallery"
echo '{"updatedAt":0,"reports":[],"hostCount":0}' | "$prefix/bin/oru-widget-bridge" ||
    fail "the installed bridge did not publish"
"$prefix/bin/oru-quota-widget" --once --family small --scheme dark --output "$scratch/pictures" >/dev/null
[[ -s "$scratch/pictures/small-dark.png" ]] || fail "the installed widget drew nothing"
# The installed widget finds its window module: without a display it gets as far as asking for
# one (status 69), not stopping at a missing module.
status=0
message=$(env -u DISPLAY -u WAYLAND_DISPLAY "$prefix/bin/oru-quota-widget" --window \
          --output "$scratch/pictures" 2>&1 >/dev/null) || status=$?
[[ $status == 69 && "$message" == *"no display"* ]] ||
    fail "the installed widget's window mode ended with $status: $message"
echo "check-install: the installation works"
