# The Debian 12 packages the build, the tests, the benchmarks and the demo need. Sourced by the
# run scripts, which install whatever a fresh machine lacks.
TIDEMARK_PACKAGES=(
  cmake ninja-build g++ pkg-config git
  qt6-base-dev libgl-dev
  libsqlite3-dev libsodium-dev libzip-dev zip nlohmann-json3-dev libpsl-dev
  libgtest-dev libgmock-dev libbenchmark-dev libcurl4-openssl-dev libcairo2-dev
  clang clang-format libclang-rt-14-dev
  python3 python3-pyftpdlib dbus-daemon strace locales
  libxlsxwriter-dev libshp-dev pxlib-dev libreadstat-dev readstat
  python3-openpyxl python3-xlrd python3-docx python3-dbfread python3-ldap
  libreoffice-calc-nogui libreoffice-writer-nogui poppler-utils file
  nginx-light curl
  fonts-dejavu-core fonts-liberation2
  xvfb xauth imagemagick desktop-file-utils
)

tidemark_install_packages() {
  local missing=()
  local package
  for package in "${TIDEMARK_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
      missing+=("$package")
  done
  if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo=sudo
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
  fi
}

# The locales the tests write files under, besides C.UTF-8: decimal commas (German, French) and
# Persian digits. Made where the machine lacks them.
TIDEMARK_TEST_LOCALES=(de_DE fr_FR fa_IR)

tidemark_make_test_locales() {
  local sudo=""
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  local name
  for name in "${TIDEMARK_TEST_LOCALES[@]}"; do
    if ! locale -a | grep -qix "$name.utf-\?8"; then
      echo "Making the locale $name.UTF-8"
      $sudo localedef -i "$name" -f UTF-8 "$name.UTF-8"
    fi
  done
}
