#!/usr/bin/env bash
# Builds and runs the cipher benchmark natively; prints ratios ours / OpenSSL.
# Usage: bench/run-cipher.sh [extra Google Benchmark flags]
set -euo pipefail

repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$repo/build-bench"

need=()
dpkg -s libssl-dev >/dev/null 2>&1 || need+=(libssl-dev)
dpkg -s libbenchmark-dev >/dev/null 2>&1 || need+=(libbenchmark-dev)
command -v cmake >/dev/null || need+=(cmake)
command -v g++ >/dev/null || need+=(g++)
if [ ${#need[@]} -gt 0 ]; then
    echo "Installing: ${need[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${need[@]}" >/dev/null
fi

cmake -S "$repo/bench" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j2 --target bench_cipher

# Mask AES-NI (bit 57) and PCLMULQDQ (bit 33) so OpenSSL takes its
# table-driven path, the one comparable with ours.
export OPENSSL_ia32cap="~0x200000200000000"
"$build/bench_cipher" "$@"
