// The quota that runs out first, in GNOME Shell's top bar: an indicator that shows what
// `oru-quota-widget --text json` prints, one JSON object a line, and holds no rule of its own.
// The label is the line's short text, the icon its ring, and the menu the tooltip's lines with
// the item that opens the usage page.
//
// The program runs as a child for as long as the extension is enabled, the installed one that
// metadata.json names. When it ends, it is started again after a second, then twice as long
// each time up to a minute; a line from it resets the wait. Disabling the extension ends it.
// What it says on its standard error goes to the shell's.
//
// Written for GNOME Shell 43 and 44, whose extensions use the `imports` objects; Shell 45 and
// later load extensions as ES modules and would need another entry point.
'use strict';

const {Gio, GLib, GObject, St, Clutter} = imports.gi;
const ExtensionUtils = imports.misc.extensionUtils;
const Main = imports.ui.main;
const PanelMenu = imports.ui.panelMenu;
const PopupMenu = imports.ui.popupMenu;

const FIRST_DELAY_MS = 1000;
const LAST_DELAY_MS = 60000;
const SIGTERM = 15;

const Indicator = GObject.registerClass(
class OruQuotaIndicator extends PanelMenu.Button {
    _init(program) {
        super._init(0.0, 'Oru Quota');
        this._command = [program, '--text', 'json'];
        const box = new St.BoxLayout({style_class: 'panel-status-menu-box'});
        this._icon = new St.Icon({
            icon_name: 'app.oru.quota.widget',
            style_class: 'system-status-icon',
        });
        this._label = new St.Label({text: '', y_align: Clutter.ActorAlign.CENTER});
        box.add_child(this._icon);
        box.add_child(this._label);
        this.add_child(box);

        this._lines = new PopupMenu.PopupMenuSection();
        this.menu.addMenuItem(this._lines);
        this.menu.addMenuItem(new PopupMenu.PopupSeparatorMenuItem());
        this._url = null;
        this._open = this.menu.addAction('', () => {
            if (!this._url)
                return;
            Gio.AppInfo.launch_default_for_uri_async(this._url, null, null, (_, result) => {
                try {
                    Gio.AppInfo.launch_default_for_uri_finish(result);
                } catch (e) {
                    logError(e, `Oru Quota: cannot open ${this._url}`);
                }
            });
        });
        this._open.visible = false;

        this._delay = FIRST_DELAY_MS;
        this._retry = 0;
        this._process = null;
        this._cancellable = new Gio.Cancellable();
        this._start();
    }

    _start() {
        try {
            this._process = Gio.Subprocess.new(this._command, Gio.SubprocessFlags.STDOUT_PIPE);
        } catch (e) {
            logError(e, 'Oru Quota: cannot start the widget');
            this._startLater();
            return;
        }
        const lines = new Gio.DataInputStream({base_stream: this._process.get_stdout_pipe()});
        this._read(lines);
        this._process.wait_async(this._cancellable, () => {
            if (!this._cancellable.is_cancelled())
                this._startLater();
        });
    }

    _read(lines) {
        lines.read_line_async(GLib.PRIORITY_DEFAULT, this._cancellable, (stream, result) => {
            let line;
            try {
                [line] = stream.read_line_finish_utf8(result);
            } catch (e) {
                return;
            }
            if (line === null)
                return;
            this._show(line);
            this._delay = FIRST_DELAY_MS;
            this._read(lines);
        });
    }

    _show(line) {
        let entry;
        try {
            entry = JSON.parse(line);
        } catch (e) {
            return;
        }
        this._label.text = entry.text ?? '';
        if (entry.icon) {
            this._icon.gicon = new Gio.BytesIcon({
                bytes: new GLib.Bytes(new TextEncoder().encode(entry.icon)),
            });
        }
        this._lines.removeAll();
        for (const line of entry.lines ?? [])
            this._lines.addMenuItem(new PopupMenu.PopupMenuItem(line, {reactive: false}));
        this._open.label.text = entry.openAction ?? '';
        this._url = entry.url ?? null;
        this._open.visible = this._url !== null;
    }

    _startLater() {
        this._retry = GLib.timeout_add(GLib.PRIORITY_DEFAULT, this._delay, () => {
            this._retry = 0;
            this._start();
            return GLib.SOURCE_REMOVE;
        });
        this._delay = Math.min(this._delay * 2, LAST_DELAY_MS);
    }

    destroy() {
        this._cancellable.cancel();
        if (this._retry)
            GLib.source_remove(this._retry);
        this._process?.send_signal(SIGTERM);
        super.destroy();
    }
});

class Extension {
    enable() {
        const program = ExtensionUtils.getCurrentExtension().metadata['oru-quota-widget'];
        this._indicator = new Indicator(program);
        Main.panel.addToStatusArea('oru-quota', this._indicator);
    }

    disable() {
        this._indicator.destroy();
        this._indicator = null;
    }
}

function init() {
    return new Extension();
}
