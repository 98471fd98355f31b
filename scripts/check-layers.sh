#!/usr/bin/env bash
# Checks that every folder uses only the layers before it:
#   engine -> graphics -> model -> classmarker -> datasets -> views -> treecompare
#          -> publish -> addons -> platform -> shell -> app
# model/ and classmarker/ draw nothing: they may not use graphics/ either.
# Qt is included only under platform/ (and by the tests of platform/ and
# what sits above it). tests/X, bench/X and fuzz/ may use what X may use,
# tests also the test support and the test helpers of the layers X may use.
#
# An upper layer is reached through an interface class its lower layer owns
# (engine/seam.h, model/hooks/windowhooks.h): a bare function-pointer
# global outside the engine's callback table (engine/callbacks.h) fails too,
# a file's static one included, and so does a struct of entries to fill in:
# a function-pointer member of a header's class given a default (but for the
# bootstrap's prototypes, engine/prototypes.h, which a problem hands over
# whole as a value), a static member too, whether its default is given in
# the class or where it is defined. Left: a member or a static member
# declared without a default and defined without one (a class's own hook,
# null until its class sets it), a constexpr one (it cannot be changed), and
# a declaration spread over several lines.
#
# A function-pointer type given a name (using X = R (*)(...), typedef) does not
# hide such a global, and a hand-made seam (a global pointer that starts at
# the address of a default object) fails as well, as does a global pointer
# to a seam's interface kept beside that seam: engine/seam.h's Seam is the
# one form. Exempt, each with its reason (exempt= below): the engine's
# callback table, the program's C interface; and platform/service.h, no
# upward call but the platform's own Qt services, whose default is the real
# system one, made on first use once the Qt application exists (which a
# constant-initialised Seam cannot hold), and which only tests replace.
#
# Reads every #include "..." and <...> of the sources (a "../" resolved
# beside the file, as the compiler does) and every target_link_libraries
# line of the CMakeLists.txt files; prints each use against the order and
# fails when there is one.
#
# usage: scripts/check-layers.sh [ROOT]   (default: the checkout holding this script)
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$root"

folders="engine graphics model classmarker datasets views treecompare publish addons platform shell app tests bench fuzz"
# Files whose function-pointer globals are no seam, and why:
#   engine/callbacks.*: the callback table, the C interface a caller fills in.
#   platform/service.h: a test's stand-in for a Qt service of the platform's own;
#     the default is the system service, made on first use after the Qt application.
exempt="engine/callbacks.h engine/callbacks.cpp platform/service.h"
# The names given to function-pointer types (not those inside a template's brackets).
aliases=$(find $folders \( -name '*.h' -o -name '*.cpp' \) -type f 2>/dev/null | sort |
    xargs -r grep -hE '^[[:space:]]*(using[[:space:]]+[A-Za-z_][A-Za-z_0-9]*[[:space:]]*=[^;<]*\([[:space:]]*\*[[:space:]]*\)[[:space:]]*\(|typedef[^;<]*\([[:space:]]*\*[[:space:]]*[A-Za-z_][A-Za-z_0-9]*[[:space:]]*\)[[:space:]]*\()' |
    sed -E 's/^[[:space:]]*using[[:space:]]+([A-Za-z_][A-Za-z_0-9]*).*/\1/; s/^[[:space:]]*typedef[^(]*\([[:space:]]*\*[[:space:]]*([A-Za-z_][A-Za-z_0-9]*).*/\1/' |
    sort -u | tr '\n' ' ' || true)
awk -v folders="$folders" -v aliaslist="$aliases" -v exemptlist="$exempt" '
BEGIN {
    n = split("engine graphics model classmarker datasets views treecompare publish addons platform shell app", order, " ")
    for (i = 1; i <= n; ++i) rank[order[i]] = i
    rank["fuzz"] = rank["app"]
    lib["kv_engine"] = "engine"; lib["kv_graphics"] = "graphics"; lib["kv_model"] = "model"
    lib["kv_classmarker"] = "classmarker"; lib["kv_datasets"] = "datasets"; lib["kv_views"] = "views"
    lib["kv_treecompare"] = "treecompare"; lib["kv_publish"] = "publish"; lib["kv_addons"] = "addons"
    lib["kv_platform"] = "platform"; lib["kv_instance"] = "platform"; lib["kv_network"] = "platform"
    lib["kv_shell"] = "shell"
    na = split(aliaslist, al, " ")
    for (i = 1; i <= na; ++i) isalias[al[i]] = 1
    ne = split(exemptlist, ex, " ")
    for (i = 1; i <= ne; ++i) isexempt[ex[i]] = 1
    bad = 0
    # Every path of the tree, read once: a bare include is looked up here, not on the disk.
    cmd = "find " folders " 2>/dev/null"
    while ((cmd | getline path) > 0) {
        present[path] = 1
        m = split(path, p, "/")
        if (m == 3 && (p[1] == "tests" || p[1] == "bench") && (!(p[3] in helper) || path < helper[p[3]]))
            helper[p[3]] = path
    }
    close(cmd)
}
# The layer a path of the tree belongs to ("" for none): tests/X, bench/X as X.
function layerof(path,    p, m) {
    m = split(path, p, "/")
    if ((p[1] == "tests" || p[1] == "bench") && m >= 2) return (p[2] in rank) ? p[2] : p[2] == "support" ? "support" : ""
    return (p[1] in rank) ? p[1] : ""
}
# A path with its "." and ".." steps taken.
function tidy(path,    p, m, i, k, out, step) {
    m = split(path, p, "/")
    k = 0
    for (i = 1; i <= m; ++i) {
        if (p[i] == "" || p[i] == ".") continue
        if (p[i] == ".." && k > 0 && step[k] != "..") --k
        else step[++k] = p[i]
    }
    out = k ? step[1] : ""
    for (i = 2; i <= k; ++i) out = out "/" step[i]
    return out
}
# The layer of an include path read from the top of the tree (support/: the test helpers).
function rootlayer(inc,    to) {
    inc = tidy(inc)
    to = layerof(inc)
    if (to == "" && inc ~ /^support\//) to = "support"
    return to
}
# May a user of layer `from` use layer `to`?
function mayuse(from, to) {
    if (to == "" || from == to) return 1
    if (to == "support") return istest
    if (!(from in rank) || !(to in rank)) return 1
    if (rank[to] > rank[from]) return 0
    # The model and the method draw nothing.
    if ((from == "model" || from == "classmarker") && to == "graphics") return 0
    return 1
}
# Qt: the code of the platform layer, and the tests of what lies on it.
function mayuseqt(from) {
    if (from == "" || from == "platform") return 1
    return istest && (from in rank) && rank[from] >= rank["platform"]
}
function report(file, line, what, from, to) {
    printf "%s:%d: %s: %s may not use %s\n", file, line, what, from, to
    bad = 1
}
FNR == 1 {
    file = FILENAME
    sub(/^\.\//, "", file)
    split(file, part, "/")
    istest = part[1] == "tests" || part[1] == "bench" || part[1] == "fuzz"
    from = layerof(file)
    if (part[1] == "tests" && part[2] == "support") from = "support"
    dir = file
    sub(/\/[^\/]*$/, "", dir)
}
from == "support" { next }
# A global function pointer: declared extern, or defined at the start of a
# line (a static one of a file too).
!istest && !(file in isexempt) && file ~ /\.(h|cpp)$/ &&
(/^[ \t]*extern[^;]*\([ \t]*\*[ \t]*[A-Za-z_][A-Za-z_0-9]*[ \t]*\)[ \t]*\(/ ||
 (/^[A-Za-z_][A-Za-z_0-9:<>,*& ]*\([ \t]*\*[ \t]*[A-Za-z_][A-Za-z_0-9]*[ \t]*\)[ \t]*\(/ &&
  !/^(typedef|using|return|template)[ \t<]/ && !/^[^(]*constexpr[ \t]/)) {
    fp = $0
    sub(/^[^(]*\([ \t]*\*[ \t]*/, "", fp)
    sub(/[^A-Za-z_0-9].*$/, "", fp)
    printf "%s:%d: %s: a bare function-pointer global; an upper layer is reached through an interface class\n", file, FNR, fp
    bad = 1
    next
}
# The same global with its type under a name of its own.
!istest && !(file in isexempt) && file ~ /\.(h|cpp)$/ && /^[A-Za-z_]/ {
    decl = $0
    sub(/^((extern|static|inline|const|constinit)[ \t]+)*/, "", decl)
    tname = decl
    sub(/[^A-Za-z_0-9].*$/, "", tname)
    rest = substr(decl, length(tname) + 1)
    if ((tname in isalias) && rest ~ /^[ \t]+(const[ \t]+)?[A-Za-z_][A-Za-z_0-9]*[ \t]*(=|;|\{)/) {
        fp = rest
        sub(/^[ \t]+(const[ \t]+)?/, "", fp)
        sub(/[^A-Za-z_0-9].*$/, "", fp)
        printf "%s:%d: %s: a bare function-pointer global (of type %s); an upper layer is reached through an interface class\n", file, FNR, fp, tname
        bad = 1
        next
    }
}
# The interface of each seam, and a global pointer to that interface in the same
# file: a replacement kept by hand beside the seam (reported at the end).
!istest && !(file in isexempt) && file ~ /\.(h|cpp)$/ && /^(constinit[ \t]+)?Seam<[A-Za-z_][A-Za-z_0-9:]*>[ \t]+[A-Za-z_]/ {
    t = $0
    sub(/^[^<]*</, "", t)
    sub(/>.*$/, "", t)
    seamof[file, t] = 1
}
!istest && !(file in isexempt) && file ~ /\.(h|cpp)$/ &&
/^(static[ \t]+)?(std::atomic<[A-Za-z_][A-Za-z_0-9:]*[ \t]*\*>|[A-Za-z_][A-Za-z_0-9:]*[ \t]*\*)[ \t]*[A-Za-z_][A-Za-z_0-9]*[ \t]*(=[ \t]*nullptr|\{[ \t]*(nullptr)?[ \t]*\})[ \t]*;/ {
    t = $0
    sub(/^(static[ \t]+)?(std::atomic<)?/, "", t)
    sub(/[ \t]*\*.*$/, "", t)
    v = $0
    sub(/[ \t]*(=|\{).*$/, "", v)
    sub(/^.*[^A-Za-z_0-9]/, "", v)
    ++nreplacements
    repfile[nreplacements] = file
    repline[nreplacements] = FNR
    reptype[nreplacements] = t
    repname[nreplacements] = v
}
# A global pointer that starts at the address of a default object: a seam made by hand.
!istest && !(file in isexempt) && file ~ /\.(h|cpp)$/ &&
(/^(static[ \t]+)?[A-Za-z_][A-Za-z_0-9:<>]*[ \t]*\*[ \t]*(const[ \t]+)?[A-Za-z_][A-Za-z_0-9]*[ \t]*(=[ \t]*&|\{[ \t]*&)[ \t]*[A-Za-z_]/ ||
 /^(static[ \t]+)?std::atomic<[^>]*\*>[ \t]*[A-Za-z_][A-Za-z_0-9]*[ \t]*(=[ \t]*&|\{[ \t]*&)/) {
    ptr = $0
    sub(/^(static[ \t]+)?/, "", ptr)
    sub(/[ \t]*(=|\{).*$/, "", ptr)
    sub(/^.*[^A-Za-z_0-9]/, "", ptr)
    printf "%s:%d: %s: a hand-made pointer seam; an upper layer is reached through engine/seam.h Seam\n", file, FNR, ptr
    bad = 1
    next
}
# A function-pointer member with a default, on one line: an entry left for someone to fill in.
!istest && file ~ /\.h$/ && file != "engine/prototypes.h" &&
/^[ \t]+[A-Za-z_][A-Za-z_0-9:<>,*& ]*\([ \t]*\*[ \t]*[A-Za-z_][A-Za-z_0-9]*[ \t]*\)[ \t]*\(.*\)[ \t]*(=[^=]|\{)/ &&
!/^[ \t]*(typedef|using|return|template)[ \t<]/ && !/^[^(]*constexpr[ \t]/ {
    fp = $0
    sub(/^[^(]*\([ \t]*\*[ \t]*/, "", fp)
    sub(/[^A-Za-z_0-9].*$/, "", fp)
    if ($0 ~ /^[ \t]*static[ \t]/)
        printf "%s:%d: %s: a static function-pointer member given a default; an upper layer is reached through an interface class\n", file, FNR, fp
    else
        printf "%s:%d: %s: a function-pointer entry of a struct; an upper layer is reached through an interface class\n", file, FNR, fp
    bad = 1
    next
}
# The same static member given its default where it is defined.
!istest && !(file in isexempt) && file ~ /\.(h|cpp)$/ &&
/^[A-Za-z_][A-Za-z_0-9:<>,*& ]*\([ \t]*\*[ \t]*[A-Za-z_][A-Za-z_0-9]*::[A-Za-z_][A-Za-z_0-9:]*[ \t]*\)[ \t]*\(.*\)[ \t]*(=[^=]|\{)/ &&
!/^[^(]*constexpr[ \t]/ {
    fp = $0
    sub(/^[^(]*\([ \t]*\*[ \t]*/, "", fp)
    sub(/[^A-Za-z_0-9:].*$/, "", fp)
    printf "%s:%d: %s: a static function-pointer member given a default; an upper layer is reached through an interface class\n", file, FNR, fp
    bad = 1
    next
}
/^[ \t]*#[ \t]*include[ \t]*"/ {
    inc = $0
    sub(/^[^"]*"/, "", inc)
    sub(/".*$/, "", inc)
    # As the compiler looks: beside the file first (so "../x.h" climbs), then from the top.
    near = tidy(dir "/" inc)
    if (near in present || inc ~ /^\.\.?\//) to = layerof(near)
    else if (index(inc, "/")) to = rootlayer(inc)
    else to = istest && inc in helper ? layerof(helper[inc]) : ""
    if (!mayuse(from, to)) report(file, FNR, "#include \"" inc "\"", from, to)
    next
}
/^[ \t]*#[ \t]*include[ \t]*<Q/ {
    if (!mayuseqt(from)) report(file, FNR, $0, from, "Qt")
    next
}
# A project header in angle brackets is found from the top, as with quotes.
/^[ \t]*#[ \t]*include[ \t]*</ {
    inc = $0
    sub(/^[^<]*</, "", inc)
    sub(/>.*$/, "", inc)
    to = index(inc, "/") ? rootlayer(inc) : ""
    if (!mayuse(from, to)) report(file, FNR, "#include <" inc ">", from, to)
    next
}
/target_link_libraries[ \t]*\(/ {
    text = $0
    at = FNR
    while (text !~ /\)/ && (getline more) > 0) text = text " " more
    sub(/^.*target_link_libraries[ \t]*\(/, "", text)
    sub(/\).*$/, "", text)
    k = split(text, word, /[ \t]+/)
    for (i = 2; i <= k; ++i) {
        w = word[i]
        if (w in lib) {
            if (!mayuse(from, lib[w])) report(file, at, "links " w, from, lib[w])
        } else if (w ~ /^Qt6::/ && !mayuseqt(from)) {
            report(file, at, "links " w, from, "Qt")
        }
    }
    next
}
END {
    for (i = 1; i <= nreplacements; ++i)
        if ((repfile[i], reptype[i]) in seamof) {
            printf "%s:%d: %s: a replacement pointer beside the seam of %s; tests install through the seam\n", repfile[i], repline[i], repname[i], reptype[i]
            bad = 1
        }
    exit bad
}
' $(find $folders \( -name '*.h' -o -name '*.cpp' -o -name CMakeLists.txt \) -type f 2>/dev/null | sort)
