# Shared by scripts/test and scripts/run: installs the Debian packages that are
# missing (apt-get update only when something is), with sudo unless root.
quorl_install_packages() {
	local missing=()
	local package
	for package in "$@"; do
		if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
			missing+=("$package")
		fi
	done
	if [ ${#missing[@]} -eq 0 ]; then
		return 0
	fi
	local sudo=()
	if [ "$(id -u)" -ne 0 ]; then
		if ! command -v sudo >/dev/null; then
			echo "Missing packages; run as root: apt-get install ${missing[*]}" >&2
			return 1
		fi
		sudo=(sudo)
	fi
	echo "Installing: ${missing[*]}"
	"${sudo[@]}" apt-get update -qq
	DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq "${missing[@]}"
}

QUORL_BUILD_PACKAGES=(cmake g++ pkg-config libsdl1.2-dev zlib1g-dev libjpeg62-turbo-dev)
# clang builds the fuzz harnesses; libclang-rt-dev holds its libFuzzer and
# sanitizer runtimes (libclang-rt-14-dev on Debian 12).
QUORL_FUZZ_PACKAGES=(clang libclang-rt-dev)
# The synthesizer's instrument patches; the tests write their own.
QUORL_MUSIC_PACKAGES=(freepats)
QUORL_TEST_PACKAGES=("${QUORL_BUILD_PACKAGES[@]}" libgtest-dev libgmock-dev python3 "${QUORL_FUZZ_PACKAGES[@]}"
	"${QUORL_MUSIC_PACKAGES[@]}")

# Prints the directory of a synthesizer configuration that takes in the
# patches' own (found through dpkg), written below the given directory, or
# nothing when the patches are not installed.
quorl_synth_directory() {
	local config
	config="$(dpkg -L freepats 2>/dev/null | grep -m1 '/freepats\.cfg$' || true)"
	if [ -z "$config" ] || [ ! -f "$config" ]; then
		return 0
	fi
	mkdir -p "$1"
	printf 'source %s\n' "$config" >"$1/timidity.cfg"
	echo "$1"
}

# The options both commands configure build/ with: the same ones, so that the
# second command reuses what the first one built.
QUORL_CONFIGURE_OPTIONS=(-DQUORL_WERROR=ON -DBUILD_TESTING=ON)
