#!/usr/bin/env bash
# Assembles, aligns, signs and verifies the game's package with Debian's Android tools, as far as
# a machine without the NDK and without a dexer can: the manifest and the resources linked
# against the framework's resources, the levels packed as the game reads them, a signature that
# verifies. The package has no Java code and no native library (docs/android.md says what
# that proves and what not). Writes build/apk/citydrive-nocode.apk.
set -euo pipefail
cd "$(dirname "$0")/../.."

PACKAGES=(aapt zipalign apksigner android-framework-res default-jre-headless zip unzip)
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  echo "apk-check: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

FRAMEWORK=/usr/share/android-framework-res/framework-res.apk
out=build/apk
rm -rf "$out"
mkdir -p "$out/assets/levels"

# The manifest as the Android build merges it (the package name comes from the build's
# namespace), marked as having no code, since no classes.dex can be made here.
sed -e 's|<manifest |<manifest package="com.citydrive.game" |' \
    -e 's|<application|<application android:hasCode="false"|' \
    android/app/src/main/AndroidManifest.xml >"$out/AndroidManifest.xml"

aapt2 compile --dir android/app/src/main/res -o "$out/res.zip"
# The framework resources here are Android 10's (API 29): the package links against them.
aapt2 link -o "$out/unaligned.apk" -I "$FRAMEWORK" --manifest "$out/AndroidManifest.xml" \
  --min-sdk-version 24 --target-sdk-version 29 --version-code 1 --version-name 1.0 \
  "$out/res.zip"

# The levels, as app/build.gradle packs them: assets/levels/*.json, stored uncompressed.
cp levels/*.json "$out/assets/levels/"
(cd "$out" && zip -q -0 -r unaligned.apk assets)

zipalign -f -p 4 "$out/unaligned.apk" "$out/aligned.apk"
zipalign -c -p 4 "$out/aligned.apk"

# A throwaway key made for this check only, with a random password that lives in this process's
# environment; a release is signed with the project's own key, kept outside the repository.
CD_APK_PASS=$(od -An -tx1 -N16 /dev/urandom | tr -d ' \n')
export CD_APK_PASS
keytool -genkeypair -keystore "$out/check.keystore" -storepass:env CD_APK_PASS \
  -keypass:env CD_APK_PASS -alias check -keyalg RSA -keysize 2048 -validity 1 \
  -dname "CN=apk check" >/dev/null 2>&1
apksigner sign --ks "$out/check.keystore" --ks-pass env:CD_APK_PASS --ks-key-alias check \
  --out "$out/citydrive-nocode.apk" "$out/aligned.apk"
rm -f "$out/check.keystore"
apksigner verify --verbose "$out/citydrive-nocode.apk" | grep -E "^Verifies|v2 scheme|v3 scheme"

# What the package says about itself, and that every level is in it under the right name.
aapt2 dump badging "$out/citydrive-nocode.apk" | grep -E "^package:|uses-permission|uses-feature|uses-gl-es|launchable|sdkVersion"
want=$(ls levels/*.json | wc -l)
have=$(unzip -Z1 "$out/citydrive-nocode.apk" | grep -c '^assets/levels/.*\.json$')
[ "$want" = "$have" ] || { echo "apk-check: $have of $want level files packed" >&2; exit 1; }
unzip -v "$out/citydrive-nocode.apk" 'assets/levels/build.json' | grep -q ' Stored ' ||
  { echo "apk-check: the levels are compressed" >&2; exit 1; }
echo "apk-check: $out/citydrive-nocode.apk assembled, aligned, signed and verified ($have level files)"
