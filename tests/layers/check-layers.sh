#!/usr/bin/env bash
# Fails when a source file includes a header of a layer it may not see:
# one above it, or one beside it that would close a cycle. The build gives
# each library only the include roots of its layer and the layers below
# (cmake/Layers.cmake); this check reads the sources themselves, so a wrong
# dependency in the build files is caught too.
#
# Usage: check-layers.sh SOURCE_ROOT
set -euo pipefail
root=${1:?source root}

# folder : what its sources may include, besides themselves
declare -A may_include=(
    [framework]=""
    [core]="framework"
    [controls]="framework"
    [browser]="framework"
    [crash]="framework core"
    [res]=""
    [popup]="framework core controls browser res"
    [settings]="framework core controls res"
    [mainwnd]="framework core controls browser res popup settings statlib/OrvynStatInterface.h"
    [app]="framework core controls browser crash res popup settings mainwnd"
    [statlib]="framework"
    [closer]="framework"
)

failed=0
for folder in "${!may_include[@]}"; do
    [ -d "$root/$folder" ] || continue
    allowed=" $folder ${may_include[$folder]} "
    while IFS=: read -r file line text; do
        header=$(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' <<<"$text")
        case "$header" in */*) ;; *) continue ;; esac
        top=${header%%/*}
        [ -d "$root/$top" ] || continue  # generated headers, system headers
        if [[ "$allowed" == *" $top "* || "$allowed" == *" $header "* ]]; then
            continue
        fi
        echo "${file#$root/}:$line: $folder may not include $header"
        failed=1
    done < <(grep -rnH --include='*.h' --include='*.cpp' --include='*.c' '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$root/$folder" || true)
done
[ "$failed" = 0 ] && echo "every include stays within its layer"
exit "$failed"
