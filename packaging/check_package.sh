#!/bin/sh
# check_package.sh CPACK CONFIG FOLDER: makes the Debian package into FOLDER
# and checks that it holds the four programs, a man page for each, the
# documents, and a description that names the programs and the formats.
set -e
cpack=$1 config=$2 folder=$3
rm -rf "$folder"
"$cpack" -G DEB --config "$config" -B "$folder" >"$folder.log" 2>&1 || { cat "$folder.log"; exit 1; }
package=$(ls "$folder"/*.deb)
contents=$(dpkg -c "$package")
missing=0
for p in torva kavrel dunmik olmar-rx; do
  for file in ./usr/bin/$p ./usr/share/man/man1/$p.1.gz; do
    echo "$contents" | grep -q " $file\$" || { echo "missing $file"; missing=1; }
  done
done
for doc in README.md.gz copyright changelog.gz copyright.libjpeg-turbo copyright.libwebp; do
  echo "$contents" | grep -q " ./usr/share/doc/olmar/$doc\$" || { echo "missing /usr/share/doc/olmar/$doc"; missing=1; }
done
description=$(dpkg-deb -f "$package" Description)
for word in torva kavrel dunmik olmar-rx GIF PNG JPEG WebP; do
  echo "$description" | grep -q "$word" || { echo "the description does not name $word"; missing=1; }
done
exit $missing
