/* A small-model DOS executable: the MZ header, the code segment (CS, at most 64 KB) and the
   data segment (DS = SS = ES, at most 64 KB: data, bss and stack). No relocations: the
   start-up code takes the data segment from SS, which the loader sets from the header.
   Run through objcopy -O binary, the load addresses below are the file offsets. */
OUTPUT_FORMAT("elf32-i386")
OUTPUT_ARCH(i386)
ENTRY(_start)

/* STACK_BYTES comes from the build (--defsym). */
HEADER_BYTES = 32;

SECTIONS
{
  .header 0 : AT(0)
  {
    SHORT(0x5A4D)                                   /* "MZ" */
    SHORT(__file_bytes % 512)                       /* bytes in the last page */
    SHORT((__file_bytes + 511) / 512)               /* pages of 512 bytes */
    SHORT(0)                                        /* relocations */
    SHORT(HEADER_BYTES / 16)                        /* header paragraphs */
    SHORT(__extra_paragraphs)                       /* bss and stack beyond the image */
    SHORT(0xFFFF)                                   /* the start-up code gives back the rest */
    SHORT(__data_paragraph)                         /* SS, relative to the load segment */
    SHORT(__stack_top)                              /* SP */
    SHORT(0)                                        /* checksum */
    SHORT(_start)                                   /* IP */
    SHORT(0)                                        /* CS, relative to the load segment */
    SHORT(0x1C)                                     /* relocation table */
    SHORT(0)                                        /* overlay */
    LONG(0)
  }

  /* What stays in memory while a child runs comes first, right after the PSP: its data, then
     its code. */
  .resident_data 0 : AT(HEADER_BYTES)
  {
    *(.data.dos_resident)
  }
  .resident_text SIZEOF(.resident_data) : AT(HEADER_BYTES + SIZEOF(.resident_data))
  {
    *(.text.dos_resident)
    . = ALIGN(16);
  }
  __resident_bytes = SIZEOF(.resident_data) + SIZEOF(.resident_text);
  __resident_paragraphs = __resident_bytes / 16;

  .text __resident_bytes : AT(HEADER_BYTES + __resident_bytes)
  {
    KEEP(*(.text.dos_start))
    *(.text .text.*)
    . = ALIGN(16);
  }
  __code_bytes = __resident_bytes + SIZEOF(.text);
  __data_paragraph = __code_bytes / 16;

  /* Nothing at DS:0, whose address would equal a null pointer. */
  .data 0 : AT(HEADER_BYTES + __code_bytes)
  {
    . = 16;
    *(.rodata .rodata.*)
    *(.data .data.*)
    __constructors_start = .;
    *(.init_array*) *(.ctors*)
    __constructors_end = .;
    . = ALIGN(2);
  }
  __file_bytes = HEADER_BYTES + __code_bytes + SIZEOF(.data);

  .bss (NOLOAD) : ALIGN(2)
  {
    __bss_start = .;
    *(.bss .bss.*)
    *(COMMON)
    . = ALIGN(2);
    __bss_end = .;
    . = ALIGN(16);
    . += STACK_BYTES;
    __stack_top = .;
  }
  __data_paragraphs = (__stack_top + 15) / 16;
  __extra_paragraphs = __data_paragraphs - (SIZEOF(.data) + 15) / 16;

  /DISCARD/ : { *(.eh_frame*) *(.comment) *(.note*) }
}

ASSERT(__code_bytes <= 0x10000, "the code does not fit its 64 KB segment")
ASSERT(__constructors_start == __constructors_end, "no start-up code runs constructors of globals")
ASSERT(__stack_top <= 0xFFF0, "data, bss and stack do not fit their 64 KB segment")
