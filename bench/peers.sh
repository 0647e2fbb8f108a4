# Sourced by the benchmark scripts: installs with apt-get the development
# packages of the peer toolkits (FLTK and Motif) that are missing.  Fails
# when they cannot be installed.
install_peer_packages() {
  local p missing=() sudo=""
  for p in libfltk1.3-dev libmotif-dev; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  ((${#missing[@]})) || return 0
  command -v apt-get >/dev/null || { echo "peers not installed: ${missing[*]}" >&2; return 1; }
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  $sudo apt-get update >/dev/null &&
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}" >/dev/null ||
    { echo "peers not installed: ${missing[*]}" >&2; return 1; }
}
