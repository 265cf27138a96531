/* A DOS program in two segments (DEMO.EXE and the test programs): a 32-byte MZ header,
   the code (CS), then the data segment (DS = ES = SS) with its initialised part in the
   file and the zeroed part and the stack after it. */
OUTPUT_FORMAT(binary)
OUTPUT_ARCH(i386)
ENTRY(_start)

__header_size = 32;
__stack_size = 8192;

SECTIONS
{
  .mz 0 : AT(0)
  {
    SHORT(0x5A4D)                              /* "MZ" */
    SHORT(__file_size % 512)                   /* bytes in the last page */
    SHORT((__file_size + 511) / 512)           /* pages */
    SHORT(0)                                   /* relocations: none */
    SHORT(__header_size / 16)                  /* header paragraphs */
    SHORT(__extra_paragraphs)                  /* zeroed data and stack past the file */
    SHORT(0xFFFF)                              /* maximum: the start code gives it back */
    SHORT(__data_paragraph)                    /* SS, relative to the load image */
    SHORT(__stack_top)                         /* SP */
    SHORT(0)                                   /* checksum */
    SHORT(_start)                              /* IP */
    SHORT(0)                                   /* CS, relative to the load image */
    SHORT(0x1C)                                /* relocation table offset */
    SHORT(0)                                   /* overlay */
    LONG(0)
  }

  .text 0 : AT(__header_size)
  {
    *(.text.start)
    *(.text .text.*)
  }

  .data 0 : AT(ALIGN(__header_size + SIZEOF(.text), 16))
  {
    LONG(0) LONG(0)                            /* no object at the null pointer's address */
    *(.rodata .rodata.*)
    *(.data .data.*)
  }

  .bss (NOLOAD) : ALIGN(4)
  {
    __bss_start = .;
    *(.bss .bss.*)
    *(COMMON)
    __bss_end = .;
    . = ALIGN(16);
    . += __stack_size;
    __stack_top = .;
  }

  __data_paragraph = (LOADADDR(.data) - __header_size) / 16;
  __file_size = LOADADDR(.data) + SIZEOF(.data);
  __extra_paragraphs = (__stack_top - SIZEOF(.data) + 15) / 16;

  /DISCARD/ : { *(.comment) *(.note*) *(.eh_frame*) }
  .constructors : { *(.init_array*) *(.ctors*) }
}

ASSERT(SIZEOF(.text) <= 0x10000, "the code is larger than 64 KB")
ASSERT(__stack_top <= 0xFFF0, "data and stack are larger than 64 KB")
ASSERT(SIZEOF(.constructors) == 0, "nothing runs constructors of globals")
