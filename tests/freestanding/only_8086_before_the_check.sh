#!/usr/bin/env bash
# Fails when the start-up of a DOS program's ELF image, from _start to cpu_and_dos_checked,
# holds anything an 8086 cannot run: a 32-bit register or operand (an operand- or address-size
# prefix, an l suffix), FS or GS, control registers, or an instruction or form of the 80186 and
# later (PUSH of an immediate, shifts by an immediate count, IMUL by an immediate, PUSHA,
# ENTER, ...). On an older PC that part must reach its message. The part must hold the check
# itself: FLAGS written and read, and an int 21h.
set -u
objdump=${OBJDUMP:-objdump}
[ $# -gt 0 ] || { echo "usage: only_8086_before_the_check.sh IMAGE.elf..."; exit 2; }
status=0
for image in "$@"; do
  [ -f "$image" ] || { echo "$image: missing (are the DOS programs built?)"; status=1; continue; }
  "$objdump" -d -M i8086 --no-show-raw-insn "$image" | awk -v image="$image" '
    BEGIN {
      n = split("aaa aad aam aas adc add and call lcall cbtw cwtd clc cld cli cmc cmp cmps daa das dec " \
        "div hlt idiv imul in inc int int3 into iret ja jae jb jbe jcxz je jg jge jl jle jmp ljmp jne jno " \
        "jnp jns jo jp js lahf lds lea les lods loop loope loopne mov movs mul neg nop not or out pop " \
        "popf push pushf rcl rcr ret lret rol ror sahf sal sar sbb scas shl shr stc std sti stos sub " \
        "test fwait xchg xlat xor", allowed, " ")
      for (i = 1; i <= n; ++i) ok[allowed[i]] = 1
      n = split("rep repz repe repnz repne lock cs ds es ss", p, " ")
      for (i = 1; i <= n; ++i) prefix[p[i]] = 1
    }
    /^[0-9a-f]+ <_start>:$/ { inside = 1; next }
    /^[0-9a-f]+ <cpu_and_dos_checked>:$/ { if (inside) ended = 1; inside = 0; next }
    inside && /^ *[0-9a-f]+:\t/ {
      line = $0
      sub(/^ *[0-9a-f]+:\t/, "", line)
      split(line, words, /[ \t]+/)
      w = 1
      while (words[w] in prefix) ++w
      m = words[w]
      if (m == "") next
      operands = words[w + 1]
      base = m
      if (!(base in ok)) sub(/[bw]$/, "", base)
      why = ""
      if (!(base in ok)) why = "not an 8086 instruction"
      else if (operands ~ /%e[a-z][a-z]|%[fg]s|%[cdt]r[0-9]/) why = "a register an 8086 lacks"
      else if (base == "push" && operands ~ /^\$/) why = "PUSH of an immediate (80186)"
      else if (base ~ /^(shl|shr|sal|sar|rol|ror|rcl|rcr)$/ && operands ~ /^\$/) why = "shift by an immediate (80186)"
      else if (base == "imul" && operands ~ /,/) why = "IMUL of more than one operand (80186)"
      if (why != "") { print image ": " why ":" $0; bad = 1 }
      if (base == "popf") ++popf
      if (base == "pushf") ++pushf
      if (m == "int" && operands == "$0x21") ++dos
      ++count
    }
    END {
      if (!ended) { print image ": no _start followed by cpu_and_dos_checked"; bad = 1 }
      else if (!popf || !pushf || !dos) { print image ": the start-up before cpu_and_dos_checked holds no CPU and DOS check"; bad = 1 }
      exit bad
    }' || status=1
done
exit $status
