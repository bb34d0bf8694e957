#!/usr/bin/env bash
# The start-up check itself: a start-up of 8086 code before cpu_and_dos_checked passes; the same
# with one newer instruction or operand in that part fails, for each kind; after the label,
# anything goes.
set -u
here=$(cd "$(dirname "$0")" && pwd)
check=$here/only_8086_before_the_check.sh
. "$here/../support/checks.sh"

# A start-up with the instruction under test among the 8086 check, then 386 code.
image() {
  {
    echo '.code16'
    echo '.text'
    echo '_start:'
    echo 'mov %ds, %bp'
    echo 'mov $0x30, %ah'
    echo 'int $0x21'
    echo 'pushf'
    echo 'pop %cx'
    echo "$1"
    echo 'push %cx'
    echo 'popf'
    echo 'shl %ax'
    echo 'lret'
    echo 'cpu_and_dos_checked:'
    echo 'movl $0x1000, %esp'
    echo 'push $1'
    echo 'calll main'
    echo 'main:'
    echo 'retl'
  } >"$scratch/image.s"
  as --32 "$scratch/image.s" -o "$scratch/image.o" && ld -m elf_i386 -e 0 -o "$scratch/image.elf" "$scratch/image.o" 2>/dev/null
}

expect() {
  local want=$1 instruction=$2
  image "$instruction" || { fail "cannot assemble: $instruction"; return; }
  if "$check" "$scratch/image.elf" >/dev/null; then got=pass; else got=fail; fi
  [ "$got" = "$want" ] || fail "$instruction: the check says $got, expected $want"
}

expect pass 'nop'
expect pass 'and $0x0fff, %ax'
expect pass 'mov %ax, %cs:0x10'
expect pass 'imul %cx'
expect fail 'movl $0x1000, %esp'
expect fail 'mov %ax, %fs'
expect fail 'mov %cr0, %eax'
expect fail 'pushl %ecx'
expect fail 'mov (%esi), %ax'
expect fail 'push $0x7000'
expect fail 'shl $4, %ax'
expect fail 'imul $3, %ax, %bx'
expect fail 'pusha'
expect fail 'leave'
expect fail 'movzbw %al, %ax'
expect fail 'smsw %ax'
expect fail 'pushfl'

# Without the label, or without the check in front of it, nothing passes.
printf '.code16\n.text\n_start:\nmov $0x30, %%ah\nint $0x21\npushf\npopf\nlret\n' >"$scratch/nolabel.s"
as --32 "$scratch/nolabel.s" -o "$scratch/nolabel.o" && ld -m elf_i386 -e 0 -o "$scratch/nolabel.elf" "$scratch/nolabel.o" 2>/dev/null
if "$check" "$scratch/nolabel.elf" >/dev/null; then fail "a start-up without cpu_and_dos_checked passes"; fi
printf '.code16\n.text\n_start:\nnop\ncpu_and_dos_checked:\nlret\n' >"$scratch/nocheck.s"
as --32 "$scratch/nocheck.s" -o "$scratch/nocheck.o" && ld -m elf_i386 -e 0 -o "$scratch/nocheck.elf" "$scratch/nocheck.o" 2>/dev/null
if "$check" "$scratch/nocheck.elf" >/dev/null; then fail "a start-up without the check passes"; fi
finish
