# Sourced by scripts that need an X server of their own:
#
#   . tools/private-xvfb.sh
#   private_xvfb [WxHxD]    # sets DISPLAY; the server ends with the script
#
# Xvfb picks a free display number and writes it to the descriptor given
# with -displayfd; the server listens on no TCP port.
private_xvfb() {
  local fd line pid="" number="" screen=${1:-1024x768x24}
  exec {fd}< <(Xvfb -displayfd 1 -nolisten tcp -screen 0 "$screen" 2>/dev/null & echo "pid $!")
  while [ -z "$pid" ] || [ -z "$number" ]; do
    read -r -u "$fd" line || { echo "Xvfb did not start" >&2; return 1; }
    case $line in
      pid\ *) pid=${line#pid } ;;
      *) number=$line ;;
    esac
  done
  exec {fd}<&-
  # shellcheck disable=SC2064  # the pid is fixed now
  trap "kill $pid 2>/dev/null || true" EXIT
  export DISPLAY=":$number"
}
