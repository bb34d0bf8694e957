#!/usr/bin/env bash
# The 386 check itself: a program image of 386 code passes; the same image with one newer
# instruction in it fails, for each kind of newer instruction.
set -u
here=$(cd "$(dirname "$0")" && pwd)
check=$here/only_386_instructions.sh
. "$here/../support/checks.sh"

# Assembles $scratch/NAME.s into the program image $scratch/NAME.elf.
assemble() {
  as --32 "$scratch/$1.s" -o "$scratch/$1.o" && ld -m elf_i386 -e 0 -o "$scratch/$1.elf" "$scratch/$1.o" 2>/dev/null
}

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
  } >"$scratch/image.s"
  assemble image
}

expect() {
  local want=$1 instruction=$2
  image "$instruction" || { fail "cannot assemble: $instruction"; return; }
  if "$check" "$scratch/image.elf" >/dev/null; then got=pass; else got=fail; fi
  [ "$got" = "$want" ] || fail "$instruction: the check says $got, expected $want"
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
printf '.code16\n.text\nnop\n' >"$scratch/tiny.s"
assemble tiny
if "$check" "$scratch/tiny.elf" >/dev/null; then fail "an image of one NOP passes"; fi
if "$check" "$scratch/missing.elf" >/dev/null; then fail "a missing image passes"; fi
finish
