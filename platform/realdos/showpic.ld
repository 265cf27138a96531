/* The viewer of SHOWPIC.EXE as it begins the picture's load image: the jump to the start
   code, room for the picture's header and palette (the picture maker fills them in), the
   data with its zeroed working storage, then the code. The stack area and the pixel lines
   follow; the picture maker adds them. Code, data and stack share one segment. */
OUTPUT_FORMAT(binary)
OUTPUT_ARCH(i386)
ENTRY(_start)

SECTIONS
{
  .image 0 : AT(0)
  {
    BYTE(0xE9)                                 /* JMP near to the start code */
    SHORT(_start - 3)
    . = 0x336;                                 /* PictureHeader and palette */
    *(.rodata .rodata.*)
    *(.data .data.*)
    *(.bss .bss.*)
    *(COMMON)
    *(.text.start)
    *(.text .text.*)
    __code_and_data_end = .;
  } =0

  /DISCARD/ : { *(.comment) *(.note*) *(.eh_frame*) }
  .constructors : { *(.init_array*) *(.ctors*) }
}

ASSERT(__code_and_data_end <= 0xF000, "SHOWPIC.EXE: the viewer leaves no room for its stack")
ASSERT(SIZEOF(.constructors) == 0, "SHOWPIC.EXE: nothing runs constructors of globals")
