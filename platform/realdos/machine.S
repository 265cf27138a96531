# The machine interface's register-level doors on a real PC: software interrupts and far
# calls with a whole register set, and the entries of the program's own interrupt handlers.
#
# The C++ code runs with CS for code and DS = ES = SS for data; every door saves what the
# compiler keeps in registers (the 32-bit EBX, ESI, EDI, EBP and the segment registers),
# and its stack too, because some services (load and execute) do not keep SS:SP.

        .code16gcc

        .section .text

# Words kept in the code segment, so that they can be found whatever DS holds.
        .globl vpc_data_segment
vpc_data_segment:       .word 0
saved_ss:               .word 0
saved_esp:              .long 0
far_target:             .long 0         # offset, then segment, as CALL FAR reads it

# Registers offsets, as laid out by pc::Registers.
        .set R_AX, 0
        .set R_BX, 2
        .set R_CX, 4
        .set R_DX, 6
        .set R_SI, 8
        .set R_DI, 10
        .set R_BP, 12
        .set R_DS, 14
        .set R_ES, 16
        .set R_FLAGS, 18

# Saves the caller's registers, keeps the Registers pointer (the first argument) and the
# outer call's saved stack on the stack, and loads the service's registers.
.macro ENTER_SERVICE
        pushl   %ebp
        pushl   %ebx
        pushl   %esi
        pushl   %edi
        pushw   %ds
        pushw   %es
        pushw   %fs
        pushw   %gs
        movl    28(%esp), %ebx          # Registers* (4 pushl, 4 pushw, the return address)
        pushl   %ebx
        pushw   %cs:saved_ss            # a nested call (from a handler) keeps the outer one's
        pushl   %cs:saved_esp
        movw    %ss, %cs:saved_ss
        movl    %esp, %cs:saved_esp
        movw    R_ES(%bx), %es
        movw    R_AX(%bx), %ax
        movw    R_CX(%bx), %cx
        movw    R_DX(%bx), %dx
        movw    R_SI(%bx), %si
        movw    R_DI(%bx), %di
        movw    R_BP(%bx), %bp
        pushw   R_DS(%bx)
        movw    R_BX(%bx), %bx
        popw    %ds
.endm

# Takes the stack back, stores the service's registers and flags and returns to C++.
.macro LEAVE_SERVICE
        movw    %cs:saved_ss, %ss       # MOV SS holds interrupts off for the next instruction
        movl    %cs:saved_esp, %esp
        pushfw
        pushw   %ds
        pushw   %bx
        movw    %cs:vpc_data_segment, %bx
        movw    %bx, %ds
        movl    12(%esp), %ebx          # bx, ds, flags, saved_esp, saved_ss, then Registers*
        popw    R_BX(%bx)
        popw    R_DS(%bx)
        popw    R_FLAGS(%bx)
        movw    %ax, R_AX(%bx)
        movw    %cx, R_CX(%bx)
        movw    %dx, R_DX(%bx)
        movw    %si, R_SI(%bx)
        movw    %di, R_DI(%bx)
        movw    %bp, R_BP(%bx)
        movw    %es, R_ES(%bx)
        popl    %cs:saved_esp
        popw    %cs:saved_ss
        popl    %ebx
        popw    %gs
        popw    %fs
        popw    %es
        popw    %ds
        popl    %edi
        popl    %esi
        popl    %ebx
        popl    %ebp
        cld
        ret
.endm

# void vpc_dos_interrupt(pc::Registers*, uint32_t vector)
        .globl  vpc_dos_interrupt
vpc_dos_interrupt:
        movb    8(%esp), %al
        movb    %al, %cs:interrupt_number
        jmp     1f                      # a jump, so that no prefetched copy of the old byte runs
1:
        ENTER_SERVICE
        .byte   0xCD                    # INT n
interrupt_number:
        .byte   0
        LEAVE_SERVICE

# void vpc_dos_far_call(pc::Registers*, uint32_t segment << 16 | offset)
        .globl  vpc_dos_far_call
vpc_dos_far_call:
        movl    8(%esp), %eax
        movl    %eax, %cs:far_target
        ENTER_SERVICE
        lcallw  *%cs:far_target
        LEAVE_SERVICE

# The program's interrupt handlers: each entry names its slot in vpc_handlers and runs the
# C++ function there with DS = ES = the program's data, on a stack of its own (the program's
# stack is small, and the interrupt may come while someone else's is in use); a handler
# that interrupts a handler stays on that stack.
.macro HANDLER_ENTRY slot
        .globl  vpc_handler_entry\slot
vpc_handler_entry\slot:
        pushal
        movl    $\slot, %esi
        jmp     handler_common
.endm
        HANDLER_ENTRY 0
        HANDLER_ENTRY 1
        HANDLER_ENTRY 2
        HANDLER_ENTRY 3

handler_common:
        pushw   %ds
        pushw   %es
        pushw   %fs
        pushw   %gs
        cld
        movw    %cs:vpc_data_segment, %ax
        movw    %ax, %ds
        movw    %ax, %es
        movw    %ss, %dx
        movl    %esp, %ecx
        cmpw    %ax, %dx
        jne     2f
        cmpl    $vpc_handler_stack, %esp
        jb      2f
        cmpl    $vpc_handler_stack_top, %esp
        jbe     1f
2:
        movw    %ax, %ss
        movl    $vpc_handler_stack_top, %esp
1:
        pushl   %ecx
        pushw   %dx
        calll   *vpc_handlers(,%esi,4)
        popw    %dx
        popl    %ecx
        movw    %dx, %ss
        movl    %ecx, %esp
        popw    %gs
        popw    %fs
        popw    %es
        popw    %ds
        popal
        iretw
