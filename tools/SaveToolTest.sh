#!/usr/bin/env bash
# morvane-save as support staff use it: the worked example's bytes, round trips through every subcommand,
# and bad input answered with one line on standard error, nothing on standard output and exit status 1.
set -uo pipefail
tool="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

[[ "$(printf 'abc' | "$tool" lzw-compress | od -An -tx1 | tr -d ' \n')" == "01840620""18ffff00" ]] ||
  fail "lzw-compress of abc"
head -c 300000 /dev/urandom >"$work/random"
"$tool" lzw-compress <"$work/random" | "$tool" lzw-decompress | cmp -s - "$work/random" || fail "lzw round trip"

save='{"state":null,"currEvent":null,"years":2,"letterData":[{"descriptionCode":"Письмо"}],"startMoney":0,"startKarma":0,"endlessRecord":0,"finishedGame":true,"timestamp":638400000000000000,"id":-77,"history":[{"step":4,"eventCode":"event_1","variantCode":"variant_1","outcomeCode":null,"summaryCode":null,"changes":null}],"endPending":true}'
[[ "$(printf '%s' "$save" | "$tool" encode | "$tool" decode)" == "$save" ]] || fail "encode then decode"
# A save from before the history and the owed end page were kept decodes with neither.
old='{"state":null,"currEvent":null,"years":2,"letterData":null,"startMoney":0,"startKarma":0,"endlessRecord":0,"finishedGame":false,"timestamp":0,"id":-77}'
[[ "$(printf '%s' "$old" | "$tool" encode | "$tool" decode)" == "${old%\}},\"history\":null,\"endPending\":false}" ]] ||
  fail "an old save decodes"
[[ "$(printf '%s' "$save" | "$tool" encode | tr -d '\n' | "$tool" decode)" == "$save" ]] ||
  fail "decode without the final line break"

expect_refusal() {
  local name="$1" command="$2" input="$3"
  printf '%s' "$input" | "$tool" "$command" >"$work/out" 2>"$work/err"
  local status=$?
  [[ $status -eq 1 ]] || fail "$name: exit status $status"
  [[ ! -s "$work/out" ]] || fail "$name: wrote to standard output"
  [[ $(wc -l <"$work/err") -eq 1 ]] || fail "$name: not one line on standard error: $(cat "$work/err")"
}
# The LZW subcommands run in the small front program, the rest in morvane-save-full beside it: both must
# answer the help, and report a refused write.
"$tool" --help >"$work/out" 2>&1 && grep -q "lzw-compress" "$work/out" || fail "help"
"$tool" lzw-compress extra </dev/null >/dev/null 2>&1 && fail "an argument too many accepted"
for command in lzw-compress lzw-decompress; do
  input="$work/random"
  [[ $command == lzw-decompress ]] && { "$tool" lzw-compress <"$work/random" >"$work/random.lzw"; input="$work/random.lzw"; }
  "$tool" "$command" <"$input" >/dev/full 2>"$work/err" && fail "$command: a full disk reported as success"
  [[ $(cat "$work/err") == "$command: cannot write standard output" ]] || fail "$command to a full disk: $(cat "$work/err")"
done

expect_refusal "damaged stream" lzw-decompress "garbage"
expect_refusal "stream cut short" lzw-decompress "$(printf 'abcdefgh' | "$tool" lzw-compress | head -c 4)"
expect_refusal "not a saved game" encode '[1,2]'
expect_refusal "not JSON" encode '{"state":'
expect_refusal "not Base64" decode 'not base64!'
expect_refusal "Base64 of no stream" decode 'AAAAAAAA'
expect_refusal "a stream of no saved game" decode "$(printf 'abcd' | "$tool" lzw-compress | base64 -w0)"

exit $((failures > 0))
