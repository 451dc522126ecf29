# Checks a built folder: no object of the build was compiled against a file of JUCE's own folder
# of a module the build patches (its headers must come from the patched copy, or the program holds
# two definitions of the same inline code), and some object was compiled against the copy. Reads
# the dependencies Ninja recorded for every object, so it runs after the build.
#   cmake -DBUILD_DIR=<folder> -DNINJA=<ninja> -DORIGINALS=<module folders...> -DCOPIES=<folder>
#         -P CheckPatchedJuceHeaders.cmake
foreach(variable IN ITEMS BUILD_DIR NINJA ORIGINALS COPIES)
    if(NOT DEFINED ${variable})
        message(FATAL_ERROR "CheckPatchedJuceHeaders.cmake needs -D${variable}=...")
    endif()
endforeach()

execute_process(
    COMMAND "${NINJA}" -C "${BUILD_DIR}" -t deps
    OUTPUT_VARIABLE deps
    RESULT_VARIABLE result)

if(NOT result EQUAL 0)
    message(FATAL_ERROR "ninja -t deps failed in ${BUILD_DIR}")
endif()

# "<object>: #deps N, deps mtime ..." starts each object's entry; its files follow, indented.
string(REPLACE ";" "\\;" deps "${deps}")
string(REPLACE "\n" ";" lines "${deps}")
set(object "")
set(unpatched "")
set(objects_on_the_copy 0)
set(object_counted FALSE)
set(object_reported FALSE)

foreach(line IN LISTS lines)
    if(line MATCHES "^([^ ].*): #deps")
        set(object "${CMAKE_MATCH_1}")
        set(object_counted FALSE)
        set(object_reported FALSE)
        continue()
    endif()

    string(STRIP "${line}" file)

    if(file STREQUAL "")
        continue()
    endif()

    # Ninja names the files inside the build folder relative to it.
    if(NOT IS_ABSOLUTE "${file}")
        set(file "${BUILD_DIR}/${file}")
    endif()

    foreach(original IN LISTS ORIGINALS)
        string(FIND "${file}" "${original}/" at)

        # Each such object once, with the first such file it names.
        if(at EQUAL 0 AND NOT object_reported)
            list(APPEND unpatched "${object} <- ${file}")
            set(object_reported TRUE)
        endif()
    endforeach()

    string(FIND "${file}" "${COPIES}/" at)

    if(at EQUAL 0 AND NOT object_counted)
        math(EXPR objects_on_the_copy "${objects_on_the_copy} + 1")
        set(object_counted TRUE)
    endif()
endforeach()

if(unpatched)
    list(LENGTH unpatched count)
    list(JOIN unpatched "\n  " listed)
    message(FATAL_ERROR "${count} objects were compiled against files of JUCE's unpatched modules:\n  ${listed}")
endif()

if(objects_on_the_copy EQUAL 0)
    message(FATAL_ERROR "No object of ${BUILD_DIR} was compiled against the patched copy in ${COPIES}: build first")
endif()

message(STATUS "${objects_on_the_copy} objects compiled against the patched copy, none against JUCE's unpatched files")
