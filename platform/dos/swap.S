// The part of a DOS program that stays in memory while a child runs: it writes the rest of the
// program's block (code, data, bss, stack) out to XMS, EMS or a swap file, shrinks the block to
// the PSP and itself, runs the child, grows the block back and reads the rest in again. It lies
// at the very start of the code segment, right after the PSP, and touches nothing above itself
// once the block has been shrunk: its own stack, the control block and the child's parameters
// are here too. The C++ side fills the control block (swap.h gives its layout) and calls
// dos_swap_execute with the program's vectors handed back.
        .code16

#define WAY_XMS 1
#define WAY_EMS 2
#define WAY_FILE 3
#define CHUNK_PARAGRAPHS 0x800          // 32 KB a file read or write
#define READ_FAULT 30                   // the DOS code of a read that gave wrong data
#define SHORT_READ 100
#define EXIT_RESIDENT_CHILD 250
#define BREAK_VECTOR 0x8C               // int 23h in the interrupt table
#define CRITICAL_VECTOR 0x90            // int 24h

// Back on the caller's stack, with the registers it had.
.macro BACK_TO_CALLER
        cli
        mov     %cs:r_saved_ss, %ss
        movl    %cs:r_saved_esp, %esp
        sti
        cld
        pop     %gs
        pop     %fs
        pop     %es
        pop     %ds
        popl    %edi
        popl    %esi
        popl    %ebx
        popl    %ebp
.endm

        .section .data.dos_resident, "aw"

        .globl  dos_swap_control
dos_swap_control:
c_way:          .word   0               // 0
c_file:         .word   0               // 2   the swap file, created and open
c_xms_entry:    .long   0               // 4
c_first:        .word   0               // 8   the first paragraph written out
c_paragraphs:   .word   0               // 10  how many
c_block:        .word   0               // 12  the block's size to grow back to
c_keep:         .word   0               // 14  the resident part's, PSP included
c_psp:          .word   0               // 16
c_exec_error:   .word   0               // 18
c_child_code:   .word   0               // 20
c_parameters:   .fill   14, 1, 0        // 22
c_tail:         .fill   128, 1, 0       // 36
c_program:      .fill   128, 1, 0       // 164
c_file_name:    .fill   80, 1, 0        // 292

r_saved_ss:     .word   0
r_saved_esp:    .long   0
r_exec_sp:      .word   0
r_handle:       .word   0               // XMS or EMS
r_file_open:    .word   0
r_critical:     .word   0
r_old_break:    .long   0
r_old_critical: .long   0
r_crc:          .long   0
r_written_crc:  .long   0
r_segment:      .word   0
r_left:         .word   0
r_chunk:        .word   0
r_move:         .fill   18, 1, 0        // an XMS move or an EMS region
crc_nibbles:    // CRC-32 (polynomial EDB88320h, reflected), four bits a step
        .long   0x00000000, 0x1DB71064, 0x3B6E20C8, 0x26D930AC, 0x76DC4190, 0x6B6B51F4, 0x4DB26158, 0x5005713C
        .long   0xEDB88320, 0xF00F9344, 0xD6D6A3E8, 0xCB61B38C, 0x9B64C2B0, 0x86D3D2D4, 0xA00AE278, 0xBDBDF21C
error_line:     .ascii  "\r\nLaufzeitfehler "
error_digits:   .ascii  "000.\r\n$"
resident_line:  .ascii  "\r\nEin speicherresidentes Programm belegt den Speicher: das Programm wird beendet.\r\n$"
        .balign 2
resident_stack:
        .fill   512, 1, 0
resident_stack_top:

        .section .text.dos_resident, "ax"

// uint16_t dos_swap_execute(): 0 when the child ran with the program written out (the control
// block holds the exec's error and the child's code); anything else when the program could not
// be written out, with nothing changed and nothing left behind.
        .globl  dos_swap_execute
dos_swap_execute:
        pushl   %ebp
        pushl   %ebx
        pushl   %esi
        pushl   %edi
        push    %ds
        push    %es
        push    %fs
        push    %gs
        mov     %ss, %cs:r_saved_ss
        movl    %esp, %cs:r_saved_esp
        mov     %cs, %ax
        cli
        mov     %ax, %ss
        movl    $resident_stack_top, %esp
        sti
        mov     %ax, %ds
        mov     %ax, %es
        cld
        movw    $0, r_handle
        movw    $0, r_file_open
        cmpw    $WAY_FILE, c_way
        jne     1f
        movw    $1, r_file_open
1:      callw   swap_out
        jc      .Lnot_swapped
        mov     c_psp, %es
        mov     c_keep, %bx
        mov     $0x4A, %ah
        int     $0x21
        jnc     .Lshrunk
        callw   release_space
.Lnot_swapped:
        BACK_TO_CALLER
        movl    $1, %eax
        retl

.Lshrunk:
        mov     %cs, %ax
        mov     %ax, %ds
        mov     %ax, %es
        mov     $c_program, %dx
        mov     $c_parameters, %bx
        mov     %sp, r_exec_sp
        mov     $0x4B00, %ax
        int     $0x21
        mov     %cs, %bx                // DOS may lose every register but CS:IP
        cli
        mov     %bx, %ss
        mov     %cs:r_exec_sp, %sp
        sti
        cld
        mov     %bx, %ds
        mov     %bx, %es
        jc      1f
        xor     %ax, %ax
1:      mov     %ax, c_exec_error
        movw    $0, c_child_code
        test    %ax, %ax
        jnz     2f
        mov     $0x4D, %ah
        int     $0x21
        mov     %ax, c_child_code
2:      mov     c_psp, %es
        mov     c_block, %bx
        mov     $0x4A, %ah
        int     $0x21
        jc      .Lresident_child
        callw   swap_in
        jc      .Lnot_read_back
        BACK_TO_CALLER
        xorl    %eax, %eax
        retl

// The child left a resident program above us: the block cannot grow back, and reading the
// program in would overwrite it.
.Lresident_child:
        push    %cs
        pop     %ds
        callw   release_space
        mov     $resident_line, %dx
        mov     $0x09, %ah
        int     $0x21
        mov     $(0x4C00 | EXIT_RESIDENT_CHILD), %ax
        int     $0x21

// AX the error code: the run-time error report, in the program's words, from here.
.Lnot_read_back:
        push    %cs
        pop     %ds
        push    %ax
        callw   release_space
        pop     %ax
        push    %ax
        mov     $error_digits + 3, %di
        mov     $10, %cx
        mov     %cs, %bx
        mov     %bx, %es
3:      xor     %dx, %dx
        div     %cx
        add     $'0', %dl
        dec     %di
        mov     %dl, (%di)
        test    %ax, %ax
        jnz     3b
        mov     %di, %si                // the digits to the front, after "Laufzeitfehler "
        mov     $error_digits, %di
        mov     $7, %cx
        rep movsb
        mov     $error_line, %dx
        mov     $0x09, %ah
        int     $0x21
        pop     %ax
        mov     $0x4C, %ah
        int     $0x21

// The routines below run with DS = CS and return CF set on failure, AX then the error code.

// Writes the program out the control block's way. On failure nothing stays allocated or on disk.
swap_out:
        callw   take_handlers
        mov     c_way, %ax
        cmp     $WAY_XMS, %ax
        je      1f
        cmp     $WAY_EMS, %ax
        je      2f
        callw   file_out
        jmp     3f
1:      callw   xms_out
        jmp     3f
2:      callw   ems_out
3:      pushf
        callw   give_handlers
        popf
        jnc     4f
        callw   release_space
        stc
4:      ret

// Reads the program in again the way it went out, and gives the space back.
swap_in:
        callw   take_handlers
        mov     c_way, %ax
        cmp     $WAY_XMS, %ax
        je      1f
        cmp     $WAY_EMS, %ax
        je      2f
        callw   file_in
        jmp     3f
1:      callw   xms_in
        jmp     3f
2:      callw   ems_in
3:      pushf
        push    %ax
        callw   give_handlers
        pop     %ax
        popf
        jc      4f
        push    %ax
        callw   release_space
        pop     %ax
        clc
4:      ret

// Frees the XMS or EMS block, or closes and deletes the swap file.
release_space:
        mov     c_way, %ax
        cmp     $WAY_XMS, %ax
        je      1f
        cmp     $WAY_EMS, %ax
        je      2f
        cmpw    $0, r_file_open
        je      3f
        mov     c_file, %bx
        mov     $0x3E, %ah
        int     $0x21
        movw    $0, r_file_open
3:      mov     $c_file_name, %dx
        mov     $0x41, %ah
        int     $0x21
        ret
1:      cmpw    $0, r_handle
        je      4f
        mov     r_handle, %dx
        mov     $0x0A, %ah
        lcallw  *c_xms_entry
        movw    $0, r_handle
        ret
2:      cmpw    $0, r_handle
        je      4f
        mov     r_handle, %dx
        mov     $0x45, %ah
        int     $0x67
        movw    $0, r_handle
4:      ret

// Ctrl-C and the critical-error handler while the program is out, and only while it is written
// or read: Ctrl-C is ignored, so that the program cannot be ended halfway; a critical error is
// noted as 150 + its number, and DOS told to fail the call, else to ignore it; the caller
// looks at the note. The two vectors lie side by side in the table.
take_handlers:
        push    %es
        xor     %ax, %ax
        mov     %ax, %es
        movw    $0, r_critical
        cli
        movl    %es:BREAK_VECTOR, %eax
        movl    %eax, r_old_break
        movl    %es:CRITICAL_VECTOR, %eax
        movl    %eax, r_old_critical
        movw    $resident_break, %es:BREAK_VECTOR
        mov     %cs, %es:BREAK_VECTOR + 2
        movw    $resident_critical_error, %es:CRITICAL_VECTOR
        mov     %cs, %es:CRITICAL_VECTOR + 2
        sti
        pop     %es
        ret

give_handlers:
        push    %es
        xor     %ax, %ax
        mov     %ax, %es
        cli
        movl    r_old_break, %eax
        movl    %eax, %es:BREAK_VECTOR
        movl    r_old_critical, %eax
        movl    %eax, %es:CRITICAL_VECTOR
        sti
        pop     %es
        ret

resident_break:
        iret

resident_critical_error:
        push    %bx
        mov     %di, %bx
        xor     %bh, %bh
        add     $150, %bx
        mov     %bx, %cs:r_critical
        pop     %bx
        mov     $3, %al                 // fail
        test    $0x08, %ah
        jnz     1f
        xor     %al, %al                // ignore
        test    $0x20, %ah
        jnz     1f
        mov     $2, %al                 // abort: DOS allows nothing else
1:      iret

// The CRC of CX bytes (1 to 64 KB) at ES:0 into r_crc.
crc_chunk:
        movl    r_crc, %edx
        xor     %si, %si
1:      xor     %es:(%si), %dl
        mov     %dx, %bx
        and     $15, %bx
        shl     $2, %bx
        shrl    $4, %edx
        xorl    crc_nibbles(%bx), %edx
        mov     %dx, %bx
        and     $15, %bx
        shl     $2, %bx
        shrl    $4, %edx
        xorl    crc_nibbles(%bx), %edx
        inc     %si
        loop    1b
        movl    %edx, r_crc
        ret

// The file, in chunks, AH = 40h (write) or 3Fh (read), each chunk's CRC after a write and
// after a read. Fails with the DOS code, the critical error's, or 100 when a chunk fell short.
file_chunks:
        mov     %ah, %cl
        mov     %cx, r_move             // the function, for every chunk
        movl    $0xFFFFFFFF, r_crc
        mov     c_first, %ax
        mov     %ax, r_segment
        mov     c_paragraphs, %ax
        mov     %ax, r_left
1:      mov     r_left, %cx
        jcxz    4f
        cmp     $CHUNK_PARAGRAPHS, %cx
        jbe     2f
        mov     $CHUNK_PARAGRAPHS, %cx
2:      mov     %cx, r_chunk
        shl     $4, %cx
        mov     c_file, %bx
        mov     r_move, %ax
        mov     %al, %ah
        xor     %dx, %dx
        mov     r_segment, %ds
        int     $0x21
        push    %cs
        pop     %ds
        jnc     3f
        cmpw    $0, r_critical
        je      5f
        jmp     6f
3:      cmpw    $0, r_critical
        jne     6f
        mov     r_chunk, %cx
        shl     $4, %cx
        cmp     %ax, %cx
        jne     7f
        mov     r_segment, %es
        callw   crc_chunk
        push    %cs
        pop     %es
        mov     r_chunk, %ax
        add     %ax, r_segment
        sub     %ax, r_left
        jmp     1b
4:      notl    r_crc
        clc
        ret
6:      mov     r_critical, %ax
5:      stc
        ret
7:      mov     $SHORT_READ, %ax
        stc
        ret

file_out:
        mov     $0x40, %ah
        callw   file_chunks
        jc      1f
        movl    r_crc, %eax
        movl    %eax, r_written_crc
        mov     c_file, %bx
        mov     $0x3E, %ah
        int     $0x21
        jc      1f
        movw    $0, r_file_open
        cmpw    $0, r_critical
        jne     1f
        clc
1:      ret

file_in:
        mov     $c_file_name, %dx
        mov     $0x3D00, %ax
        int     $0x21
        jnc     4f
        cmpw    $0, r_critical
        je      2f
        jmp     1f
4:      cmpw    $0, r_critical
        jne     1f
        mov     %ax, c_file
        movw    $1, r_file_open
        mov     $0x3F, %ah
        callw   file_chunks
        jc      2f
        movl    r_crc, %eax
        cmpl    r_written_crc, %eax
        jne     3f
        clc
        ret
1:      mov     r_critical, %ax
2:      stc
        ret
3:      mov     $READ_FAULT, %ax
        stc
        ret

// XMS: one move of the whole image; the move block's length, then source and target as handle
// and offset, where handle 0 takes the offset as segment:offset in conventional memory.
xms_move:
        movzwl  c_paragraphs, %eax
        shll    $4, %eax
        movl    %eax, r_move
        mov     $r_move, %si
        mov     $0x0B, %ah
        lcallw  *c_xms_entry
        cmp     $1, %ax
        jne     1f
        clc
        ret
1:      mov     $READ_FAULT, %ax
        stc
        ret

xms_out:
        mov     c_paragraphs, %dx
        add     $63, %dx
        shr     $6, %dx                 // kilobytes
        mov     $0x09, %ah
        lcallw  *c_xms_entry
        cmp     $1, %ax
        jne     1f
        mov     %dx, r_handle
        movw    $0, r_move + 4
        movw    $0, r_move + 6
        mov     c_first, %ax
        mov     %ax, r_move + 8
        mov     %dx, r_move + 10
        movl    $0, r_move + 12
        jmp     xms_move
1:      stc
        ret

xms_in:
        mov     r_handle, %ax
        mov     %ax, r_move + 4
        movl    $0, r_move + 6
        movw    $0, r_move + 10
        movw    $0, r_move + 12
        mov     c_first, %ax
        mov     %ax, r_move + 14
        jmp     xms_move

// EMS 4.0 region move (AX = 5700h): the length, then source and target as type (0
// conventional, 1 expanded), handle, offset and segment or logical page.
ems_move:
        movzwl  c_paragraphs, %eax
        shll    $4, %eax
        movl    %eax, r_move
        mov     $r_move, %si
        mov     $0x5700, %ax
        int     $0x67
        test    %ah, %ah
        jnz     1f
        clc
        ret
1:      mov     $READ_FAULT, %ax
        stc
        ret

ems_out:
        mov     c_paragraphs, %bx
        add     $1023, %bx
        shr     $10, %bx                // pages of 16 KB
        mov     $0x43, %ah
        int     $0x67
        test    %ah, %ah
        jnz     1f
        mov     %dx, r_handle
        movb    $0, r_move + 4
        movw    $0, r_move + 5
        movw    $0, r_move + 7
        mov     c_first, %ax
        mov     %ax, r_move + 9
        movb    $1, r_move + 11
        mov     %dx, r_move + 12
        movl    $0, r_move + 14
        jmp     ems_move
1:      stc
        ret

ems_in:
        movb    $1, r_move + 4
        mov     r_handle, %ax
        mov     %ax, r_move + 5
        movl    $0, r_move + 7
        movb    $0, r_move + 11
        movw    $0, r_move + 12
        movw    $0, r_move + 14
        mov     c_first, %ax
        mov     %ax, r_move + 16
        jmp     ems_move

        .section .note.GNU-stack, "", @progbits
