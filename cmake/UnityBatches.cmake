# Unity batches: one compiler run per batch of sources, so the headers the batch shares are parsed,
# instantiated and (in an optimised build) optimised once instead of once per file.
#
# CMake's own UNITY_BUILD writes absolute paths into its batch files, which makes every worktree's
# batches differ and ccache's shared cache miss between them. These batch files include their
# sources by a path relative to the batch file, so two checkouts built in the same place under
# their trees (build/<preset>, as the presets do) write identical batches and share cache entries.
#
# A source with SKIP_UNITY_BUILD_INCLUSION set still compiles on its own.

function(rollrun_unity_batches target size)
  get_target_property(sources ${target} SOURCES)
  set(dir "${CMAKE_CURRENT_BINARY_DIR}/unity")
  set(batch "")
  set(count 0)
  set(index 0)
  set(batches "")
  foreach(src IN LISTS sources)
    if(NOT src MATCHES "\\.cpp$")
      continue()
    endif()
    get_filename_component(path "${src}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    get_source_file_property(skip "${path}" SKIP_UNITY_BUILD_INCLUSION)
    if(skip)
      continue()
    endif()
    file(RELATIVE_PATH rel "${dir}" "${path}")
    string(APPEND batch "#include \"${rel}\"\n")
    set_source_files_properties("${path}" PROPERTIES HEADER_FILE_ONLY ON)
    math(EXPR count "${count} + 1")
    if(count EQUAL size)
      list(APPEND batches "${batch}")
      set(batch "")
      set(count 0)
    endif()
  endforeach()
  if(NOT batch STREQUAL "")
    list(APPEND batches "${batch}")
  endif()
  foreach(content IN LISTS batches)
    set(file "${dir}/${target}_${index}.cpp")
    # Written only when its text changes, so a new configure run rebuilds no unchanged batch.
    file(CONFIGURE OUTPUT "${file}" CONTENT "${content}" @ONLY)
    target_sources(${target} PRIVATE "${file}")
    math(EXPR index "${index} + 1")
  endforeach()
  # A batch file includes its sources, so to GCC each is an included file, and a test fixture or
  # a coroutine's lambda from an anonymous namespace reads as a header's type without linkage.
  target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
endfunction()
