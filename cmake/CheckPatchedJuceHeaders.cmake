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

# Ninja writes each object's entry as "<object>: #deps N, ..." followed by its files, one per
# line indented by four spaces, and a blank line after it. Each entry is searched whole by
# string(FIND): a loop over every line in CMake's language took over two minutes on a loaded
# machine, past the test's limit.
string(REPLACE ";" "\\;" deps "${deps}")
string(REPLACE "\n\n" ";" entries "${deps}")
# Ninja names the files inside the build folder relative to it.
file(RELATIVE_PATH copies_inside "${BUILD_DIR}" "${COPIES}")
set(unpatched "")
set(objects_on_the_copy 0)

foreach(entry IN LISTS entries)
    string(FIND "${entry}" ": #deps" end_of_object)

    if(end_of_object LESS 0)
        continue()
    endif()

    string(SUBSTRING "${entry}" 0 ${end_of_object} object)
    string(STRIP "${object}" object)

    # Each such object once, with one such file it names.
    foreach(original IN LISTS ORIGINALS)
        string(FIND "${entry}" "\n    ${original}/" at)

        if(at GREATER_EQUAL 0)
            math(EXPR at "${at} + 5")
            string(SUBSTRING "${entry}" ${at} -1 rest)
            string(FIND "${rest}" "\n" end_of_file)
            string(SUBSTRING "${rest}" 0 ${end_of_file} file)
            list(APPEND unpatched "${object} <- ${file}")
            break()
        endif()
    endforeach()

    string(FIND "${entry}" "\n    ${COPIES}/" absolute_at)
    string(FIND "${entry}" "\n    ${copies_inside}/" inside_at)

    if(absolute_at GREATER_EQUAL 0 OR inside_at GREATER_EQUAL 0)
        math(EXPR objects_on_the_copy "${objects_on_the_copy} + 1")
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
