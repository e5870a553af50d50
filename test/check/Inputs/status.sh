#!/bin/sh
# status.sh N CMD...: runs CMD and succeeds only if it exits with status N.
want=$1
shift
"$@"
got=$?
if [ "$got" -ne "$want" ]; then
  echo "exit status $got, expected $want" >&2
  exit 1
fi
