# lxq_add_resources(TARGET MANIFEST)
# Builds the resource archive described by MANIFEST (a path relative to the
# calling folder; its format is described in tools/rescomp/ResourceCompiler.cpp)
# with lxq_rescomp and adds it to the linked executable TARGET as the ELF
# section ".lxq_resources" (not loaded, read-only), where BResources over
# the program's own file finds it. The executable is relinked, and the
# section added again, whenever the manifest or a file it names changes.
function(lxq_add_resources target manifest)
  get_filename_component(manifest_path ${manifest} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  get_filename_component(manifest_dir ${manifest_path} DIRECTORY)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${manifest_path})

  # The files the manifest names, so that a change to one rebuilds the archive.
  set(sources)
  file(STRINGS ${manifest_path} lines)
  foreach(line IN LISTS lines)
    if(line MATCHES "^[ \t]*#" OR NOT line MATCHES "\"[^\"]*\"[ \t]*([^ \t=][^\r]*)$")
      continue()
    endif()
    string(STRIP "${CMAKE_MATCH_1}" source)
    if(NOT IS_ABSOLUTE ${source})
      set(source ${manifest_dir}/${source})
    endif()
    list(APPEND sources ${source})
  endforeach()

  if(CMAKE_OBJCOPY)
    set(objcopy ${CMAKE_OBJCOPY})
  else()
    find_program(objcopy NAMES objcopy llvm-objcopy REQUIRED)
  endif()

  set(archive ${CMAKE_CURRENT_BINARY_DIR}/${target}.lxqrsrc)
  add_custom_command(OUTPUT ${archive}
    COMMAND lxq_rescomp ${manifest_path} ${archive}
    DEPENDS lxq_rescomp ${manifest_path} ${sources}
    COMMENT "Building the resources of ${target}"
    VERBATIM)
  add_custom_target(${target}_resources DEPENDS ${archive})
  add_dependencies(${target} ${target}_resources)
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${archive})
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${objcopy} --add-section .lxq_resources=${archive}
            --set-section-flags .lxq_resources=noload,readonly $<TARGET_FILE:${target}>
    COMMENT "Adding resources to ${target}"
    VERBATIM)
endfunction()
