# Sourced by the scripts that work in stages (run-demo.sh, cross-test.sh): one line per stage,
# what the stage prints kept in a log of its own and shown when it fails. The script sets
#   stage_label   the name at the start of each line ("run-demo", "cross-test arm64")
#   stage_total   how many stages it has
#   stage_logs    where the logs go: the log of stage <name> is ${stage_logs}<name>.log
stage_count=0

# stage <name> <what it does> <command>...: runs the command with its output in the stage's log.
# The command (a function too) runs in a subshell of its own that stops at its first failing
# command; what it sets does not reach the script.
stage() {
  local name=$1 what=$2
  shift 2
  local log="${stage_logs}$name.log" begin=$SECONDS
  stage_count=$((stage_count + 1))
  printf '%s: [%d/%d] %s ... ' "$stage_label" "$stage_count" "$stage_total" "$what"
  # Started in the background and waited for: a command run as a condition (if, ||) would not
  # stop at a failure inside a function.
  (
    set -e
    "$@"
  ) >"$log" 2>&1 &
  if ! wait $!; then
    echo "failed"
    echo "$stage_label: $* failed; the end of $log:" >&2
    tail -n 40 "$log" >&2
    exit 1
  fi
  echo "$((SECONDS - begin)) s"
}

# stage_shown <what it does>: the line of a stage whose output is shown as it comes
stage_shown() {
  stage_count=$((stage_count + 1))
  echo "$stage_label: [$stage_count/$stage_total] $1"
}
