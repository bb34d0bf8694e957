#!/usr/bin/env bash
# The 386 check itself: a program image of 386 code passes; the same image with one newer
# instruction in it fails, for each kind of newer instruction.
set -u
here=$(cd "$(dirname "$0")" && pwd)
check=$here/only_386_instructions.sh
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
failed=0

# Enough ordinary 16-bit code to look like a program, then the instruction under test.
image() {
  {
    echo '.code16'
    echo '.text'
    for i in $(seq 1 120); do echo 'movw %ax, %bx'; echo 'addl $1, %ecx'; done
    echo "$1"
    echo 'movzbl (%si), %eax'
    echo 'rep movsb'
    echo 'lret'
  } >"$out/image.s"
  as --32 "$out/image.s" -o "$out/image.o" && ld -m elf_i386 -e 0 -o "$out/image.elf" "$out/image.o" 2>/dev/null
}

expect() {
  local want=$1 instruction=$2
  image "$instruction" || { echo "cannot assemble: $instruction"; failed=1; return; }
  if "$check" "$out/image.elf" >/dev/null; then got=pass; else got=fail; fi
  if [ "$got" != "$want" ]; then
    echo "$instruction: the check says $got, expected $want"
    failed=1
  fi
}

expect pass 'shldl $4, %eax, %edx'
expect pass 'setne %al'
expect pass 'bsfl %eax, %edx'
expect pass 'nop'
expect fail 'cmovnel %eax, %edx'
expect fail 'bswap %eax'
expect fail 'cpuid'
expect fail 'cmpxchgl %ecx, (%bx)'
expect fail 'xaddl %eax, %edx'
expect fail 'nopw 0(%eax,%eax,1)'
expect fail 'rdtsc'
expect fail 'ud2'
expect fail 'fldz'
expect fail 'movd %eax, %mm0'
expect fail 'pxor %xmm0, %xmm0'
expect fail '.byte 0x0f, 0xff'

# An image that holds next to nothing is no program.
printf '.code16\n.text\nnop\n' >"$out/tiny.s"
as --32 "$out/tiny.s" -o "$out/tiny.o" && ld -m elf_i386 -e 0 -o "$out/tiny.elf" "$out/tiny.o" 2>/dev/null
if "$check" "$out/tiny.elf" >/dev/null; then echo "an image of one NOP passes"; failed=1; fi
if "$check" "$out/missing.elf" >/dev/null; then echo "a missing image passes"; failed=1; fi
exit $failed
