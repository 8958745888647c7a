# Helpers of the package tests: the project built for release and installed,
# with the DOS build, into one prefix, as a programmer installs it.
#
# Source it after ../common.sh, then:
#   package_install      builds $BIN/package/release (linux-release settings,
#                        no tests) and installs it and the DOS build into a
#                        fresh $PACKAGE_PREFIX; skips (77) without the DOS
#                        build
#   package_build DIR SRC_DIR [dos|linux [PREFIX [BUILD_TYPE]]]
#                        configures and builds the CMake project in SRC_DIR
#                        from the prefix (default, or PREFIX empty:
#                        $PACKAGE_PREFIX) into DIR, for DOS with "dos", with
#                        CMAKE_BUILD_TYPE BUILD_TYPE when given
# PACKAGE_RELEASE is the release build's folder.
PACKAGE_RELEASE=$BIN/package/release
PACKAGE_PREFIX=$BIN/package/prefix
package_jobs=4

package_install() {
    mkdir -p "$BIN/package"
    need_dos CMakeCache.txt PARKCON.COM
    cmake -S "$SRC" -B "$PACKAGE_RELEASE" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSANITIZE=OFF \
        -DPARKDISK_TESTS=OFF -DPARKDISK_WERROR=ON "-DDOS_BUILD_DIR=$DOS_BIN" >"$BIN/package/configure.log" ||
        { cat "$BIN/package/configure.log" >&2; return 1; }
    cmake --build "$PACKAGE_RELEASE" -j "$package_jobs" >"$BIN/package/build.log" 2>&1 ||
        { tail -40 "$BIN/package/build.log" >&2; return 1; }
    rm -rf "$PACKAGE_PREFIX"
    cmake --install "$DOS_BIN" --prefix "$PACKAGE_PREFIX" >/dev/null
    cmake --install "$PACKAGE_RELEASE" --prefix "$PACKAGE_PREFIX" >/dev/null
}

package_build() {
    local dir=$1 source=$2 kind=${3:-linux} prefix=${4:-$PACKAGE_PREFIX}
    local options=("-DCMAKE_PREFIX_PATH=$prefix")
    [[ $kind == dos ]] && options+=("-DCMAKE_TOOLCHAIN_FILE=$prefix/share/parkdisk/dos-toolchain.cmake")
    [[ -n ${5:-} ]] && options+=("-DCMAKE_BUILD_TYPE=$5")
    rm -rf "$dir"
    cmake -S "$source" -B "$dir" "${options[@]}" >"$dir.log" 2>&1 &&
        cmake --build "$dir" -j "$package_jobs" >>"$dir.log" 2>&1 ||
        { echo "FAIL: building $source ($kind) from the prefix:" >&2; tail -30 "$dir.log" >&2; return 1; }
}
