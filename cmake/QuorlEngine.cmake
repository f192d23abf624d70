# One OBJECT library per layout directory, and the function that links them all.

set_property(GLOBAL PROPERTY QUORL_ENGINE_LIBS "")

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
endfunction()
