#!/usr/bin/env bash
# Fails when code outside the wide kernels (namespaces solk::avx2 and solk::avx512) uses VEX or EVEX encoded
# vector instructions: those kernels run only after a processor check, everything else must run on any
# x86_64. Usage: check-vector-isa.sh BINARY...
set -euo pipefail
status=0
for binary in "$@"; do
    offenders=$(objdump -d --no-show-raw-insn -C "$binary" |
        awk '/^[0-9a-f]+ <.*>:$/ { fn = $0; next }
             /\t(call|jmp|j[a-z]+) / { next }
             /\tv[a-z0-9]+ +.*%[xyz]mm|%k[1-7]/ { print fn }' |
        sort -u | grep -v 'solk::avx2::\|solk::avx512::' || true)
    if [ -n "$offenders" ]; then
        echo "$binary: wide vector instructions outside the wide kernels:"
        echo "$offenders" | head -20
        status=1
    fi
done
exit $status
