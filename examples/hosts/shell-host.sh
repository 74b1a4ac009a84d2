#!/bin/sh
# An example host: publishes the quota of one account, given as a few figures, as a snapshot.
#
#   shell-host.sh -p PROVIDER [-n HOST] [-l PLAN] [-s STATUS] [-L LOCALE] [-o OBSERVED_MS]
#                 [-w ID,LABEL,USED_PCT[,RESETS_AT]]... [-b ID,LABEL,REMAINING,UNIT]...
#
#   ORU_PROVIDER=Alpha ORU_PLAN=Pro shell-host.sh \
#       -w '5h,5 hours,40,2026-01-01T03:00:00Z' -w 'week,Week,97,2026-01-05T00:00:00Z'
#
# Each option may come from the environment instead: ORU_PROVIDER, ORU_HOST (default: this
# machine's name), ORU_PLAN, ORU_STATUS (default: available), ORU_LOCALE, ORU_OBSERVED_AT
# (milliseconds since 1970; default: now), ORU_WINDOWS and ORU_BALANCES (one window or balance
# a line). A label cannot hold a comma here; USED_PCT and REMAINING may be empty (unknown).
# The document is built with jq and piped to $ORU_BRIDGE (default: oru-widget-bridge);
# ORU_BRIDGE=cat prints it instead. The exit status is the bridge's (see docs/hosts.md), or 64
# for figures that make no snapshot, in which case nothing is published.
set -eu

usage() {
    echo "usage: shell-host.sh -p PROVIDER [-n HOST] [-l PLAN] [-s STATUS] [-L LOCALE]" >&2
    echo "         [-o OBSERVED_MS] [-w ID,LABEL,USED_PCT[,RESETS_AT]]..." >&2
    echo "         [-b ID,LABEL,REMAINING,UNIT]..." >&2
    exit "${1:-64}"
}

provider=${ORU_PROVIDER:-}
host=${ORU_HOST:-$(uname -n)}
plan=${ORU_PLAN:-}
status=${ORU_STATUS:-available}
locale=${ORU_LOCALE:-}
observed=${ORU_OBSERVED_AT:-}
windows=${ORU_WINDOWS:-}
balances=${ORU_BALANCES:-}
newline='
'
while getopts p:n:l:s:L:o:w:b:h option; do
    case $option in
        p) provider=$OPTARG ;;
        n) host=$OPTARG ;;
        l) plan=$OPTARG ;;
        s) status=$OPTARG ;;
        L) locale=$OPTARG ;;
        o) observed=$OPTARG ;;
        w) windows=${windows:+$windows$newline}$OPTARG ;;
        b) balances=${balances:+$balances$newline}$OPTARG ;;
        h) usage 0 ;;
        *) usage ;;
    esac
done
shift $((OPTIND - 1))
[ $# -eq 0 ] && [ -n "$provider" ] || usage

fail() {
    echo "shell-host: $1; nothing was published" >&2
    exit 64
}

# A figure as a JSON number, or null when it is empty; jq refuses anything else.
figure='def figure: if . == "" then null else tonumber end; '

window_list='[]'
while IFS=, read -r id label used resets; do
    [ -n "$id" ] || continue
    window_list=$(jq -n -c --argjson list "$window_list" --arg id "$id" --arg text "$label" \
        --arg used "$used" --arg resets "$resets" "$figure"'
        $list + [{id: $id, label: $text, usedPct: ($used | figure)}
                 + if $resets == "" then {} else {resetsAt: $resets} end]') ||
        fail "the window '$id,$label,$used,$resets' holds no percentage"
done <<EOF
$windows
EOF

balance_list='[]'
while IFS=, read -r id label remaining unit; do
    [ -n "$id" ] || continue
    [ -n "$unit" ] || fail "the balance '$id,$label,$remaining' has no unit"
    balance_list=$(jq -n -c --argjson list "$balance_list" --arg id "$id" --arg text "$label" \
        --arg remaining "$remaining" --arg unit "$unit" "$figure"'
        $list + [{id: $id, label: $text, remaining: ($remaining | figure), unit: $unit}]') ||
        fail "the balance '$id,$label,$remaining,$unit' holds no amount"
done <<EOF
$balances
EOF

# updatedAt is now; the report was observed now too unless told otherwise. Moments are
# milliseconds since 1970 (UTC).
snapshot=$(jq -n -c \
    --arg provider "$provider" --arg host "$host" --arg plan "$plan" --arg status "$status" \
    --arg locale "$locale" --arg observed "$observed" \
    --argjson windows "$window_list" --argjson balances "$balance_list" '
    (now * 1000 | floor) as $now
    | {
        updatedAt: $now,
        reports: [{
            id: "\($host)/\($provider)",
            hostName: $host,
            providerName: $provider,
            plan: (if $plan == "" then null else $plan end),
            status: $status,
            fetchedAt: ($now / 1000 | floor | todate),
            windows: $windows,
            balances: $balances,
            observedAt: (if $observed == "" then $now else ($observed | tonumber) end)
        }],
        hostCount: 1
    }
    + (if $locale == "" then {} else {locale: $locale} end)') ||
    fail "the observation moment '$observed' is no number"

published=0
printf '%s\n' "$snapshot" | "${ORU_BRIDGE:-oru-widget-bridge}" || published=$?
case $published in
    0) ;;
    65) echo "shell-host: the bridge refused the snapshot: a fault of this host" >&2 ;;
    74) echo "shell-host: the snapshot could not be stored; publish again later" >&2 ;;
    *) echo "shell-host: the bridge failed ($published); publish again later" >&2 ;;
esac
exit "$published"
