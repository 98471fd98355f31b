#!/usr/bin/env bash
# The layer check on small planted trees: a clean one passes, each planted
# use against the order fails and is named with its file and line.
set -uo pipefail
check="$(cd "$(dirname "$0")" && pwd)/check-layers.sh"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0

# A tree where every folder uses only what it may.
plant_clean() {
    rm -rf "$scratch/tree"
    mkdir -p "$scratch/tree"/{engine,graphics,model/data,classmarker,views/classmarking,platform,shell,app}
    mkdir -p "$scratch/tree"/tests/{support,model,views,shell}
    cd "$scratch/tree"
    echo '#pragma once' > engine/report.h
    printf '#pragma once\nextern void (*winmsg)(const char* text);\n' > engine/callbacks.h
    printf 'static int (*local)(int) = nullptr;\n' > engine/callbacks.cpp
    # Function-pointer members that are no seam: a table row, a hook of a class, a constant, a parameter.
    printf '#pragma once\nstruct edge {\n    bool (*beyond)(int v, int limit);\n    static int (*clock)();\n    static constexpr int (*none)() = nullptr;\n};\n' > engine/edge.h
    printf 'int (*edge::clock)();\n' > engine/edge.cpp
    printf '#pragma once\nvoid sortrows(int (*compare)(int a, int b) = nullptr);\n' > engine/rows.h
    # Function-pointer types with names, a function that answers one, a smart pointer with a deleter.
    printf '#pragma once\nusing compare = int (*)(int a, int b);\ntypedef void (*notify)(int);\ncompare pick(int how);\n' > engine/order.h
    printf 'using fileptr = std::unique_ptr<FILE, int (*)(FILE*)>;\nfileptr opened(nullptr, fclose);\n' > engine/files.cpp
    printf 'struct key {\n    void (*put)(int) = nullptr;\n};\n' > model/keys.cpp
    # A seam, with a pointer of another type beside it.
    printf 'constinit Seam<Network> networkseam("network");\nconst char* lastname = nullptr;\n' > platform/net.cpp
    printf '#include "engine/report.h"\n' > graphics/primitives.h
    printf '#include "engine/report.h"\n#include "model/data/dataset.h"\n' > model/chip.cpp
    echo '#pragma once' > model/data/dataset.h
    printf '#include "model/data/dataset.h"\n' > classmarker/vote.cpp
    printf '#include "graphics/primitives.h"\n#include "classmarker/cmrun.h"\n#include "views/classmarking/page.h"\n' > views/heat.cpp
    echo '#pragma once' > views/classmarking/page.h
    printf '#include <QWidget>\n#include "views/classmarking/page.h"\n' > platform/win.cpp
    printf '#include "platform/win.h"\n' > shell/boot.cpp
    printf '#include "shell/boot.h"\n#include "views/heat.h"\n' > app/main.cpp
    printf 'target_link_libraries(kv_model PUBLIC kv_engine)\n' > model/CMakeLists.txt
    printf 'target_link_libraries(kv_views PUBLIC kv_classmarker kv_model\n  kv_graphics)\n' > views/CMakeLists.txt
    echo '#pragma once' > tests/support/testhost.h
    printf '#pragma once\n#include "model/data/dataset.h"\n' > tests/model/fixture.h
    printf '#include "support/testhost.h"\n#include "fixture.h"\n' > tests/model/a_test.cpp
    printf '#include "fixture.h"\n#include "views/heat.h"\n' > tests/views/b_test.cpp
    printf '#include <QApplication>\n#include "shell/boot.h"\n' > tests/shell/c_test.cpp
    # A helper one folder up, and a system header in angle brackets.
    mkdir -p tests/views/classmarking
    printf '#include <vector>\n#include "../b_test.cpp"\n' > tests/views/classmarking/d_test.cpp
    printf 'target_link_libraries(model_tests PRIVATE kv_model)\n' > tests/model/CMakeLists.txt
}

expect_pass() {
    local out
    if ! out=$("$check" "$scratch/tree" 2>&1); then
        echo "FAIL (clean tree refused): $out"
        failures=$((failures + 1))
    fi
}

# expect_fail NAME EXPECTED-TEXT: the check fails and names the planted use.
expect_fail() {
    local out
    if out=$("$check" "$scratch/tree" 2>&1); then
        echo "FAIL ($1): the check passed"
        failures=$((failures + 1))
    elif ! grep -qF -- "$2" <<<"$out"; then
        echo "FAIL ($1): expected '$2' in: $out"
        failures=$((failures + 1))
    fi
}

plant_clean
expect_pass

cases=(
    'model includes a view|model/chip.cpp|#include "views/heat.h"|model/chip.cpp:3: #include "views/heat.h": model may not use views'
    'model draws|model/data/dataset.h|#include "graphics/primitives.h"|model/data/dataset.h:2: #include "graphics/primitives.h": model may not use graphics'
    'method reaches its window|classmarker/vote.cpp|#include "views/classmarking/page.h"|classmarker/vote.cpp:2: #include "views/classmarking/page.h": classmarker may not use views'
    'drawing uses the platform|graphics/primitives.h|#include "platform/win.h"|graphics/primitives.h:2: #include "platform/win.h": graphics may not use platform'
    'Qt outside platform|views/heat.cpp|#include <QPainter>|views/heat.cpp:4: #include <QPainter>: views may not use Qt'
    'engine includes the model|engine/report.h|#include "model/data/dataset.h"|engine/report.h:2: #include "model/data/dataset.h": engine may not use model'
    'model test uses a view fixture|tests/model/a_test.cpp|#include "b_test.cpp"|tests/model/a_test.cpp:3: #include "b_test.cpp": model may not use views'
    'model test includes the shell|tests/model/fixture.h|#include "shell/boot.h"|tests/model/fixture.h:3: #include "shell/boot.h": model may not use shell'
    'model links the views|model/CMakeLists.txt|target_link_libraries(kv_model PRIVATE kv_views)|model/CMakeLists.txt:2: links kv_views: model may not use views'
    'model test links Qt|tests/model/CMakeLists.txt|target_link_libraries(model_tests PRIVATE Qt6::Widgets)|tests/model/CMakeLists.txt:2: links Qt6::Widgets: model may not use Qt'
    'link over two lines|views/CMakeLists.txt|target_link_libraries(kv_views PUBLIC kv_model|views/CMakeLists.txt:3: links kv_shell: views may not use shell'
    'model climbs to a view with ../|model/data/dataset.h|#include "../../views/heat.h"|model/data/dataset.h:2: #include "../../views/heat.h": model may not use views'
    'model test climbs to a view fixture|tests/model/fixture.h|#include "../views/b_test.cpp"|tests/model/fixture.h:3: #include "../views/b_test.cpp": model may not use views'
    'engine includes the model in angle brackets|engine/report.h|#include <model/data/dataset.h>|engine/report.h:2: #include <model/data/dataset.h>: engine may not use model'
    'Qt in the shell|shell/boot.cpp|#include <QTimer>|shell/boot.cpp:2: #include <QTimer>: shell may not use Qt'
    'a function-pointer seam declared|views/classmarking/page.h|extern void (*showpage)(int page);|views/classmarking/page.h:2: showpage: a bare function-pointer global'
    'a function-pointer seam defined|model/chip.cpp|bool (*asksave)(const char* name) = nullptr;|model/chip.cpp:3: asksave: a bare function-pointer global'
    'a struct of entries to fill in|views/classmarking/page.h|    int (*merge)(const char* folder) = nullptr;|views/classmarking/page.h:2: merge: a function-pointer entry of a struct'
    'a static member given a default|views/classmarking/page.h|    static inline int (*merge)(const char* folder) = nullptr;|views/classmarking/page.h:2: merge: a static function-pointer member given a default'
    'a static member given a default where defined|engine/edge.cpp|void* (*edge::grow)(size_t n) = nullptr;|engine/edge.cpp:2: edge::grow: a static function-pointer member given a default'
    'a file-static function pointer|model/chip.cpp|static bool (*asksave)(const char* name) = nullptr;|model/chip.cpp:3: asksave: a bare function-pointer global'
    'a file-static function pointer without a default|shell/boot.cpp|static void (*onquit)();|shell/boot.cpp:2: onquit: a bare function-pointer global'
    'an aliased function-pointer global|model/chip.cpp|compare order = nullptr;|model/chip.cpp:3: order: a bare function-pointer global (of type compare)'
    'a typedef function-pointer global declared|views/classmarking/page.h|extern notify onchange;|views/classmarking/page.h:2: onchange: a bare function-pointer global (of type notify)'
    'a hand-made pointer seam|views/heat.cpp|Hooks* current = &fallback;|views/heat.cpp:4: current: a hand-made pointer seam'
    'an atomic hand-made pointer seam|shell/boot.cpp|std::atomic<Hooks*> installed{&fallback};|shell/boot.cpp:2: installed: a hand-made pointer seam'
    'a replacement beside a seam|platform/net.cpp|std::atomic<Network*> replacement{nullptr};|platform/net.cpp:3: replacement: a replacement pointer beside the seam of Network'
    'a plain replacement beside a seam|platform/net.cpp|static Network* spare = nullptr;|platform/net.cpp:3: spare: a replacement pointer beside the seam of Network'
)
for c in "${cases[@]}"; do
    IFS='|' read -r name file line expected <<<"$c"
    plant_clean
    echo "$line" >> "$file"
    [ "$name" = 'link over two lines' ] && echo '  kv_shell)' >> "$file"
    expect_fail "$name" "$expected"
done

if [ "$failures" -ne 0 ]; then
    echo "$failures case(s) failed"
    exit 1
fi
echo "layer check: all cases behave"
