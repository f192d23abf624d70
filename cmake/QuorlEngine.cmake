# One OBJECT library per layout directory, and the function that links them all.

set_property(GLOBAL PROPERTY QUORL_ENGINE_LIBS "")

# Link-time optimisation of the program, where the compiler supports it. The
# modules' objects are shared by the program and every test program, so they
# carry both the optimiser's intermediate form and plain machine code (GCC's
# fat objects): the program is optimised across modules at its link, the test
# programs link the machine code as before and their links stay quick. The
# sanitizer build is left as it is, its reports pointing at the code as
# written.
set(QUORL_LTO OFF)
if(NOT QUORL_SANITIZE AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  include(CheckIPOSupported)
  check_ipo_supported(RESULT QUORL_LTO LANGUAGES CXX)
endif()
set(QUORL_LTO_COMPILE_FLAGS "")
if(QUORL_LTO)
  set(QUORL_LTO_COMPILE_FLAGS -flto=auto -ffat-lto-objects)
endif()

# quorl_optimise_at_link(target): the program's link optimises across modules.
function(quorl_optimise_at_link target)
  if(QUORL_LTO)
    set_property(TARGET ${target} PROPERTY INTERPROCEDURAL_OPTIMIZATION ON)
  endif()
endfunction()

# quorl_add_module(dir): the sources of <dir> (not of its subdirectories) become
# the object library quorl_<dir with / as _>.
function(quorl_add_module dir)
  file(GLOB sources CONFIGURE_DEPENDS
    ${PROJECT_SOURCE_DIR}/${dir}/*.cpp ${PROJECT_SOURCE_DIR}/${dir}/*.c)
  if(NOT sources)
    return()
  endif()
  string(REPLACE "/" "_" name "quorl_${dir}")
  add_library(${name} OBJECT ${sources})
  quorl_warnings(${name})
  target_compile_options(${name} PRIVATE ${QUORL_LTO_COMPILE_FLAGS})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC PkgConfig::SDL ZLIB::ZLIB JPEG::JPEG Threads::Threads)
  set_property(GLOBAL APPEND PROPERTY QUORL_ENGINE_LIBS ${name})
endfunction()

# quorl_link_engine(target): links every module's objects into <target>.
function(quorl_link_engine target)
  get_property(libs GLOBAL PROPERTY QUORL_ENGINE_LIBS)
  foreach(lib IN LISTS libs)
    target_sources(${target} PRIVATE $<TARGET_OBJECTS:${lib}>)
  endforeach()
  quorl_warnings(${target})
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${target} PRIVATE PkgConfig::SDL ZLIB::ZLIB JPEG::JPEG Threads::Threads m)
  # Every other program links the objects' machine code: without this the
  # linker plugin would optimise the fat objects at every test link, which
  # is slow and breaks the tests' --wrap redirections.
  if(QUORL_LTO)
    target_link_options(${target} PRIVATE $<$<NOT:$<BOOL:$<TARGET_PROPERTY:INTERPROCEDURAL_OPTIMIZATION>>>:-fno-lto>)
  endif()
endfunction()
