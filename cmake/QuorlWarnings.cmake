# Compiler flags shared by every target of the project.
set(QUORL_WARNING_FLAGS -Wall -Wextra -Wformat=2 -Werror=format-security)
if(QUORL_WERROR)
  list(APPEND QUORL_WARNING_FLAGS -Werror)
endif()

# Code-generation flags our code relies on. FObjectClass::CreateObject copies a
# class's defaults image into raw memory and then runs the constructor there;
# without -fno-lifetime-dse GCC may treat those bytes as dead until the
# constructor starts and drop the copy. -ffp-contract=off keeps the compiler
# from fusing a multiply and an add, which would change the last bits of the
# few floating-point results play depends on between the host, sanitizer and
# device builds; play stays deterministic only if every build rounds alike.
set(QUORL_CODEGEN_FLAGS -fno-lifetime-dse -ffp-contract=off)

set(QUORL_SANITIZER_FLAGS "")
if(QUORL_SANITIZE)
  set(QUORL_SANITIZER_FLAGS
    -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_compile_options(${QUORL_SANITIZER_FLAGS})
  add_link_options(${QUORL_SANITIZER_FLAGS})
endif()

# Applies the project's warnings to one of our own targets (not to third-party code).
function(quorl_warnings target)
  target_compile_options(${target} PRIVATE ${QUORL_WARNING_FLAGS} ${QUORL_CODEGEN_FLAGS})
endfunction()
