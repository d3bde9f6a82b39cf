# Sourced by the scripts that run the program against the substitute portal.
#
#   start_portal DATA_DIR LOG_FILE PROGRAM_DIR
#
# Starts the portal on a free port chosen by the system, stops it when the
# calling script ends, writes PROGRAM_DIR/portal.ini pointing at it and sets
# base_url. Exits the script when the portal does not start.
start_portal() {
    local data=$1 log=$2 program=$3
    "$bin/varnelle-portal" --data "$data" > "$log" 2>&1 &
    portal_pid=$!
    trap 'kill $portal_pid 2>/dev/null || true' EXIT
    for _ in $(seq 1 100); do
        grep -q '^Listening on ' "$log" 2>/dev/null && break
        sleep 0.1
    done
    base_url=$(grep -m1 '^Listening on ' "$log" | sed 's/^Listening on //')
    if [[ -z $base_url ]]; then
        echo "The substitute portal did not start; see $log" >&2
        exit 1
    fi
    printf '[Portal]\nBaseUrl=%s\nNamespaceUri=http://www.corvanta-stone.com/\n' "$base_url" > "$program/portal.ini"
}
