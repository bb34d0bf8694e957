#!/usr/bin/env bash
# Fails when an ELF image of a DOS program holds an instruction that a 386 lacks (CMOV,
# BSWAP, CPUID, long NOPs, MMX/SSE, the FPU, ...) or bytes that do not decode. Every
# instruction is disassembled as 16-bit code and its mnemonic must be one of the 8086 to 386
# integer set below; a list of what a 386 lacks would miss what nobody thought of.
set -u
objdump=${OBJDUMP:-objdump}
[ $# -gt 0 ] || { echo "usage: only_386_instructions.sh IMAGE.elf..."; exit 2; }
status=0
for image in "$@"; do
  [ -f "$image" ] || { echo "$image: missing (are the DOS programs built?)"; status=1; continue; }
  "$objdump" -d -M i8086 --no-show-raw-insn "$image" | awk -v image="$image" '
    BEGIN {
      n = split("aaa aad aam aas adc add and arpl bound bsf bsr bt btc btr bts call lcall " \
        "cbtw cwtl cwtd cltd clc cld cli clts cmc cmp cmps cmpsb cmpsw cmpsl daa das dec div enter " \
        "hlt idiv imul in inc ins insb insw insl int int3 into iret iretw iretl ja jae jb jbe jcxz jecxz je jg jge jl jle " \
        "jmp ljmp jne jno jnp jns jo jp js lahf lar lds lea leave les lfs lgs lgdt lidt lldt lmsw " \
        "lods lodsb lodsw lodsl loop loope loopne lsl lss ltr mov movs movsb movsw movsl movsbw movsbl " \
        "movswl movzbw movzbl movzwl mul neg nop not or out outs outsb outsw outsl pop popa popf push pusha pushf " \
        "rcl rcr ret lret rol ror sahf sal sar sbb scas scasb scasw scasl seta setae setb setbe sete " \
        "setg setge setl setle setne setno setnp setns seto setp sets sgdt shl shld shr shrd sidt " \
        "sldt smsw stc std sti stos stosb stosw stosl str sub test verr verw fwait xchg xlat xor", allowed, " ")
      for (i = 1; i <= n; ++i) ok[allowed[i]] = 1
      n = split("rep repz repe repnz repne lock data16 data32 addr16 addr32 cs ds es ss fs gs", p, " ")
      for (i = 1; i <= n; ++i) prefix[p[i]] = 1
    }
    /^ *[0-9a-f]+:\t/ {
      line = $0
      sub(/^ *[0-9a-f]+:\t/, "", line)
      split(line, words, /[ \t]+/)
      w = 1
      while (words[w] in prefix) ++w
      m = words[w]
      if (m == "") next
      base = m
      # A size suffix, except on NOP: NOPW and NOPL are the long NOPs of the Pentium Pro.
      if (!(base in ok) && m !~ /^nop/) sub(/[bwl]$/, "", base)
      if (!(base in ok)) { print image ": not a 386 instruction: " $0; bad = 1 }
      ++count
    }
    END {
      if (count < 100) { print image ": only " count " instructions: not a program image"; bad = 1 }
      exit bad
    }' || status=1
done
exit $status
