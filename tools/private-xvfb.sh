# Sourced by scripts that need an X server of their own:
#
#   . tools/private-xvfb.sh
#   private_xvfb [WxHxD]    # sets DISPLAY; the server ends with the script
#
# Xvfb picks a free display number and writes it to the descriptor given
# with -displayfd; the server listens on no TCP port.  It runs with
# -noreset: a server that resets when its last client leaves drops a
# client still connecting at that moment ("cannot open display"), as the
# gallery may be while xdotool moves the pointer.  A server that does
# not answer a client once it has said its number (on a busy machine one
# may lose a race for that number) is ended and another one started, up
# to three times.
private_xvfb() {
  local attempt screen=${1:-1024x768x24}
  for attempt in 1 2 3; do
    local fd line pid="" number=""
    exec {fd}< <(Xvfb -displayfd 1 -nolisten tcp -noreset -screen 0 "$screen" 2>/dev/null & echo "pid $!")
    while [ -z "$pid" ] || [ -z "$number" ]; do
      read -r -u "$fd" line || break
      case $line in
        pid\ *) pid=${line#pid } ;;
        *) number=$line ;;
      esac
    done
    exec {fd}<&-
    if [ -n "$number" ] && xdpyinfo -display ":$number" >/dev/null 2>&1; then
      # shellcheck disable=SC2064  # the pid is fixed now
      trap "kill $pid 2>/dev/null || true" EXIT
      export DISPLAY=":$number"
      return 0
    fi
    [ -z "$pid" ] || kill "$pid" 2>/dev/null || true
  done
  echo "Xvfb did not start" >&2
  return 1
}
