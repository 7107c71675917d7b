# The README carries the guide for teachers that the program shows (doc/guide-*.md) word for
# word: cmake -DREADME=... -DGUIDES="a;b" -P readme_guide_test.cmake
file(READ "${README}" readme)
foreach(guide IN LISTS GUIDES)
    file(READ "${guide}" text)
    string(FIND "${readme}" "${text}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "${README} does not carry ${guide} word for word")
    endif()
endforeach()
