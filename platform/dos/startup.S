// The entry point and the interrupt entry points of a DOS program, and the calls that must
// change segment registers or the stack, every software interrupt among them. The entry point
// refuses, in 8086 code, a CPU before the 386 and a DOS before 3.3. The C++ code runs with DS = ES = SS = the data
// segment, the high half of ESP zero and the direction flag clear. Calls from C++ pass their
// first three arguments in EAX, EDX and ECX (-mregparm=3) and return in EAX.
        .code16

// Exit codes of a program that cannot run on this PC.
#define EXIT_CPU_BEFORE_386 252
#define EXIT_DOS_BEFORE_3_3 253

// FLAGS into AX. A test build claims an older CPU: FLAGS bits 12-15 read as an 8086 or a 286
// in real mode shows them (always set, always clear).
#if defined(SAMMELDISK_CLAIM_CPU) && SAMMELDISK_CLAIM_CPU == 8086
#define READ_FLAGS pushf; pop %ax; or $0xF000, %ax
#elif defined(SAMMELDISK_CLAIM_CPU) && SAMMELDISK_CLAIM_CPU == 286
#define READ_FLAGS pushf; pop %ax; and $0x0FFF, %ax
#else
#define READ_FLAGS pushf; pop %ax
#endif

        .section .text.dos_start, "ax"
        .globl _start
_start:
        // Up to cpu_and_dos_checked only 8086 instructions: on an older PC this part must run
        // to its message, and nothing else may.
        mov     %ds, %bp                // the loader hands over the PSP in DS
        mov     %ss, %ax                // and the data segment in SS (from the header)
        mov     %ax, %ds
        mov     %ax, %es
        mov     %ax, %cs:data_segment
        cld
        mov     $0x30, %ah              // DOS version: AL major (0 on DOS 1), AH minor
        int     $0x21
        mov     %ax, %si
        // FLAGS bits 12-15 cannot be cleared on an 8086 or 80186 and cannot be set on a 286 in
        // real mode; a 386 can set them.
        pushf
        pop     %cx
        mov     %cx, %ax
        and     $0x0FFF, %ax
        push    %ax
        popf
        READ_FLAGS
        and     $0xF000, %ax
        cmp     $0xF000, %ax
        je      1f
        mov     %cx, %ax
        or      $0x7000, %ax
        push    %ax
        popf
        READ_FLAGS
        push    %cx
        popf
        test    $0x7000, %ax
        jnz     2f
1:      push    %cx
        popf
        mov     $cpu_before_386_line, %dx
        mov     $EXIT_CPU_BEFORE_386, %al
        jmp     refuse
2:      mov     %si, %ax
        cmp     $3, %al
        ja      cpu_and_dos_checked
        jb      3f
        cmp     $30, %ah
        jae     cpu_and_dos_checked
3:      mov     $dos_before_3_3_line, %dx
        mov     $EXIT_DOS_BEFORE_3_3, %al
// DX the line, AL the exit code, BP the PSP, SI the DOS version.
refuse:
        push    %ax
        mov     $0x09, %ah
        int     $0x21
        pop     %ax
        mov     %si, %cx
        cmp     $2, %cl
        jb      4f
        mov     $0x4C, %ah
        int     $0x21
4:      push    %bp                     // DOS 1 ends a program at PSP:0, with CS the PSP
        xor     %ax, %ax
        push    %ax
        lret

cpu_and_dos_checked:
        mov     %bp, %bx
        movl    $__stack_top, %esp
        mov     $__bss_start, %di       // DOS does not clear what lies beyond the image
        mov     $__bss_end, %cx
        sub     %di, %cx
        xor     %al, %al
        rep stosb
        mov     %bx, dos_psp_segment
        // Give back everything past the stack, so that children find it free.
        mov     %ss, %ax
        sub     %bx, %ax
        add     $__data_paragraphs, %ax
        mov     %bx, %es
        mov     %ax, %bx
        mov     $0x4A, %ah
        int     $0x21
        mov     %ds, %ax
        mov     %ax, %es
        calll   main
        mov     $0x4C, %ah              // main does not come back; if it does, its code
        int     $0x21

        .section .rodata.dos_start, "a"
cpu_before_386_line:
        .ascii  "Dieses Programm ben\224tigt mindestens einen 386-Prozessor.\r\n$"
dos_before_3_3_line:
        .ascii  "Dieses Programm ben\224tigt mindestens DOS 3.3.\r\n$"

        .text
data_segment:
        .word   0
saved_ss:
        .word   0
saved_esp:
        .long   0

// The segment of the data, for C++ code that needs it as a number.
        .globl  dos_data_segment
dos_data_segment:
        mov     %cs:data_segment, %ax
        movzwl  %ax, %eax
        retl

// Divide error: the run-time error report, on our own segments.
        .globl  dos_divide_error_entry
dos_divide_error_entry:
        mov     %cs:data_segment, %ax
        mov     %ax, %ds
        mov     %ax, %es
        cli
        mov     %ax, %ss
        movzwl  %sp, %esp
        sti
        cld
        calll   dos_divide_error
1:      hlt
        jmp     1b

// Ctrl-Break (BIOS) and Ctrl-C (DOS): ignored.
        .globl  dos_break_entry
dos_break_entry:
        iret

// Critical error: the error number (DI low byte) is kept as 150 + the number for the call
// that failed, so the user never sees a prompt. DOS is told to fail that call where it allows
// that (AH bit 3), else to ignore the error where it allows that (bit 5). Where it allows
// neither, only abort is left, and DOS then ends the program without its own exit: the vectors
// that the program holds go back first, straight into the interrupt table, as DOS may not be
// called in here.
        .globl  dos_critical_error_entry
dos_critical_error_entry:
        push    %ds
        push    %bx
        mov     %cs:data_segment, %bx
        mov     %bx, %ds
        mov     %di, %bx
        xor     %bh, %bh
        add     $150, %bx
        mov     %bx, dos_critical_error
        mov     $3, %al                 // fail
        test    $0x08, %ah
        jnz     3f
        xor     %al, %al                // ignore
        test    $0x20, %ah
        jnz     3f
        push    %es
        push    %si
        push    %cx
        push    %dx
        xor     %bx, %bx
        mov     %bx, %es
        mov     $dos_found_vectors, %si
        mov     dos_found_vector_count, %cx
        pushf
        cli
        jcxz    2f
1:      mov     (%si), %bx              // the vector's place in the table
        mov     2(%si), %dx
        mov     %dx, %es:(%bx)
        mov     4(%si), %dx
        mov     %dx, %es:2(%bx)
        add     $6, %si
        loop    1b
        movw    $0, dos_found_vector_count
2:      popf
        pop     %dx
        pop     %cx
        pop     %si
        pop     %es
        mov     $2, %al                 // abort
3:      pop     %bx
        pop     %ds
        iret

// uint16_t dos_set_vector(uint16_t number, uint16_t segment, uint16_t offset)
        .globl  dos_set_vector
dos_set_vector:
        pushl   %ebp                    // the caller's, whatever DOS does to them
        pushl   %ebx
        pushl   %esi
        pushl   %edi
        push    %ds
        mov     %dx, %ds
        mov     %cx, %dx
        mov     $0x25, %ah
        int     $0x21
        movzwl  %sp, %esp
        pop     %ds
        popl    %edi
        popl    %esi
        popl    %ebx
        popl    %ebp
        xorl    %eax, %eax
        retl

// uint16_t dos_interrupt(uint16_t number, dos::Registers* registers): AX, BX, CX, DX, SI, DI
// and ES (0: the data segment) from the block, at offsets 0 to 12, and back into it. The INT
// instruction's number is written into it, once per number in a row; the jump after the
// write makes a 386 fetch the instruction anew.
        .globl  dos_interrupt
dos_interrupt:
        cmpb    %al, %cs:.Linterrupt_number
        je      1f
        movb    %al, %cs:.Linterrupt_number
        jmp     1f
1:      pushl   %ebp
        pushl   %ebx
        pushl   %esi
        pushl   %edi
        push    %ds
        push    %es
        push    %fs
        push    %gs
        push    %dx                     // the block
        mov     %dx, %bp
        mov     12(%bp), %ax
        test    %ax, %ax
        jz      2f
        mov     %ax, %es
2:      mov     0(%bp), %ax
        mov     2(%bp), %bx
        mov     4(%bp), %cx
        mov     6(%bp), %dx
        mov     8(%bp), %si
        mov     10(%bp), %di
        .byte   0xCD                    // INT
.Linterrupt_number:
        .byte   0x21
        movzwl  %sp, %esp               // a stack switch of 16-bit code may leave the high half
        pushf
        push    %es
        push    %bp
        mov     %sp, %bp
        mov     6(%bp), %bp             // the block, through SS: DS may be the interrupt's
        mov     %ax, %ss:0(%bp)
        mov     %bx, %ss:2(%bp)
        mov     %cx, %ss:4(%bp)
        mov     %dx, %ss:6(%bp)
        mov     %si, %ss:8(%bp)
        mov     %di, %ss:10(%bp)
        pop     %ax                     // BP, not handed back
        pop     %ss:12(%bp)
        pop     %ax                     // FLAGS
        pop     %dx
        pop     %gs
        pop     %fs
        pop     %es
        pop     %ds
        popl    %edi
        popl    %esi
        popl    %ebx
        popl    %ebp
        movzwl  %ax, %eax
        retl

// uint16_t dos_execute(const char* program, void* parameter_block): int 21h AX=4B00h.
// Returns 0 or the DOS error code. DOS may lose every register but CS:IP across the call.
        .globl  dos_execute
dos_execute:
        pushl   %ebp
        pushl   %ebx
        pushl   %esi
        pushl   %edi
        push    %ds
        push    %es
        movl    %edx, %ebx                  // ES:BX the parameter block
        movl    %eax, %edx                  // DS:DX the program's name
        mov     %ss, %cs:saved_ss
        movl    %esp, %cs:saved_esp
        mov     $0x4B00, %ax
        int     $0x21
        cli
        mov     %cs:saved_ss, %ss
        movl    %cs:saved_esp, %esp
        sti
        cld
        pop     %es
        pop     %ds
        jc      1f
        xor     %ax, %ax
1:      movzwl  %ax, %eax
        popl    %edi
        popl    %esi
        popl    %ebx
        popl    %ebp
        retl
        .section .note.GNU-stack, "", @progbits
