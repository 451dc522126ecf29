# Mends for faults of the JUCE we build on (Debian's juce-modules-source), without touching the
# installed JUCE: a module with patches is copied into the build folder at configure time, the
# project's patch files are applied to the copy, and the targets that compile the module's
# sources compile them from the copy. Each patch file says which fault it mends; when a JUCE
# without the fault is used, the patch no longer applies and the configure step stops, so the
# patch is dropped instead of being carried along unnoticed.

find_program(VELAMOR_PATCH_PROGRAM patch REQUIRED)

# velamor_patch_juce_module(<module> TARGETS <interface targets...> CONSUMERS <targets...>
#                           PATCHES <patch files...>)
#
# TARGETS are JUCE's interface targets that carry the module's sources; CONSUMERS are the targets
# that compile them (JUCE's wrapper targets take their include path from the first): the copy
# goes first on their include path, before JUCE's own folder, so the module's headers come from
# the copy as well, in the sources of every JUCE module they compile (which include each other's
# headers through the modules folder) and in everything that gets its include path from them.
# It is an ordinary include folder there (-I): GCC searches system folders (-isystem) only after
# every ordinary one, JUCE's own among them. The build's tests check that no object was compiled
# against a file of the original module (velamor_patched_juce_headers).
#
# Re-configuring rebuilds the copy from JUCE's files and the patches every time (so it never
# holds a patch twice or a stale file) and rewrites only the files whose contents changed, so
# nothing is compiled again when neither JUCE nor a patch changed. The patches take paths
# relative to the module's folder (a/VST3/... and b/VST3/..., as `diff -u` of two copies of the
# module folder writes them).
function(velamor_patch_juce_module module)
    cmake_parse_arguments(ARG "" "" "TARGETS;CONSUMERS;PATCHES" ${ARGN})

    get_target_property(modules_folder juce::${module} INTERFACE_JUCE_MODULE_PATH)
    set(original "${modules_folder}/${module}")
    set(stage "${CMAKE_BINARY_DIR}/juce_patched/stage")
    set(copy "${CMAKE_BINARY_DIR}/juce_patched/modules/${module}")

    file(REMOVE_RECURSE "${stage}")
    file(COPY "${original}" DESTINATION "${stage}")

    foreach(patch_file IN LISTS ARG_PATCHES)
        set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${patch_file}")
        execute_process(
            COMMAND "${VELAMOR_PATCH_PROGRAM}" --batch --forward --fuzz=0 --no-backup-if-mismatch
                    --reject-file=- -p1 -d "${stage}/${module}" -i "${patch_file}"
            RESULT_VARIABLE result
            OUTPUT_VARIABLE output
            ERROR_VARIABLE output)

        if(NOT result EQUAL 0)
            message(FATAL_ERROR
                "The JUCE patch ${patch_file} does not apply to ${original}:\n${output}\n"
                "If this JUCE already has the fix the patch names, remove the patch from "
                "CMakeLists.txt; otherwise update the patch for this JUCE.")
        endif()
    endforeach()

    file(GLOB_RECURSE staged LIST_DIRECTORIES FALSE RELATIVE "${stage}/${module}" "${stage}/${module}/*")
    file(GLOB_RECURSE copied LIST_DIRECTORIES FALSE RELATIVE "${copy}" "${copy}/*")

    foreach(name IN LISTS staged)
        get_filename_component(folder "${copy}/${name}" DIRECTORY)
        file(MAKE_DIRECTORY "${folder}")
        file(COPY_FILE "${stage}/${module}/${name}" "${copy}/${name}" ONLY_IF_DIFFERENT)
    endforeach()

    foreach(name IN LISTS copied)
        if(NOT name IN_LIST staged)
            file(REMOVE "${copy}/${name}")
        endif()
    endforeach()

    file(REMOVE_RECURSE "${stage}")

    # The targets' sources (JUCE adds them to its interface targets by full path) come from the
    # copy, and so do the module's headers, whether included by a path relative to a source or
    # through the modules folder; the other modules' headers still come from JUCE's folder.
    string(LENGTH "${original}/" prefix_length)

    foreach(target IN LISTS ARG_TARGETS)
        get_target_property(sources ${target} INTERFACE_SOURCES)
        set(patched_sources)

        foreach(source IN LISTS sources)
            string(FIND "${source}" "${original}/" at)

            if(at EQUAL 0)
                string(SUBSTRING "${source}" ${prefix_length} -1 name)
                set(source "${copy}/${name}")
            endif()

            list(APPEND patched_sources "${source}")
        endforeach()

        set_target_properties(${target} PROPERTIES INTERFACE_SOURCES "${patched_sources}")
    endforeach()

    # Include folders inside the module point into the copy as well (JUCE gives the VST3 SDK's
    # headers a folder of their own, through a target the module links).
    foreach(target IN LISTS ARG_TARGETS)
        get_target_property(linked ${target} INTERFACE_LINK_LIBRARIES)

        foreach(item IN LISTS target linked)
            if(TARGET "${item}")
                get_target_property(folders ${item} INTERFACE_INCLUDE_DIRECTORIES)
                string(REPLACE "${original}/" "${copy}/" copied_folders "${folders}")

                if(folders AND NOT copied_folders STREQUAL folders)
                    set_target_properties(${item} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${copied_folders}")
                endif()
            endif()
        endforeach()
    endforeach()

    set_property(GLOBAL APPEND PROPERTY VELAMOR_PATCHED_JUCE_MODULE_FOLDERS "${original}")

    velamor_use_patched_juce_module(${module} CONSUMERS ${ARG_CONSUMERS})
endfunction()

# velamor_use_patched_juce_module(<module> CONSUMERS <targets...>)
#
# The consumers' side of velamor_patch_juce_module, for consumers made after the module's
# sources had to be patched (a module whose sources are gathered from JUCE's target early).
#
# The compile commands name the module too: the compiler cache (in its direct mode) does not
# notice that a header of the copy now comes before JUCE's own one of the same name, and for an
# unchanged command would hand back an object, and a list of dependencies, made against JUCE's.
function(velamor_use_patched_juce_module module)
    cmake_parse_arguments(ARG "" "" "CONSUMERS" ${ARGN})

    foreach(target IN LISTS ARG_CONSUMERS)
        target_include_directories(${target} BEFORE PRIVATE "${CMAKE_BINARY_DIR}/juce_patched/modules")
        target_compile_definitions(${target} PRIVATE VELAMOR_PATCHED_${module}=1)
    endforeach()
endfunction()
