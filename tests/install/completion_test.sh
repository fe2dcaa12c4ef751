#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The bash completion of zambbs, sourced as bash-completion loads it: for
# each line of the table, the words as readline splits them, the function
# called as complete -F calls it, and the offers it leaves in COMPREPLY.
#   completion_test.sh BASH_COMPLETION_SCRIPT COMPLETION_FILE
set -u

# Sourced into a plain bash (no bash-completion, no extglob, as a user's
# .bashrc may source it): no word on either stream, and the options with
# readline's file names for the rest. Beside bash-completion: the function.
plain=$(bash --norc --noprofile -c 'source "$1" && complete -p zambbs' plain "$2" 2>&1)
full=$(bash --norc --noprofile -c 'source "$1" && source "$2" && complete -p zambbs' full "$@" 2>&1)
if [[ $plain != "complete -o bashdefault -o default -W '"*"--wait= -h --help -V --version' zambbs" ||
    $full != "complete -F _zambbs zambbs" ]]; then
    printf 'sourced without bash-completion:\n%s\nbeside it:\n%s\n' "$plain" "$full"
    exit 1
fi

shopt -s extglob
# shellcheck disable=SC1090
source "$1" || exit 1
# shellcheck disable=SC1090
source "$2" || exit 1
# Outside a completion there is no readline to take the display options.
compopt() { :; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
mkdir lists "lib folder" home home/home
export HOME=$work/home
touch listfile lib.iso

# The line split as readline splits it for a completion: at blanks, and
# each run of the word-breaking characters = and : a word of its own; the
# word at the cursor (the end) may be empty. (compgen takes the quoting of
# a word off only under readline, so the table holds no quoted words.)
complete_line() {
    local line=$1 word="" c i
    COMP_LINE=$line
    COMP_POINT=${#line}
    COMP_WORDS=()
    for ((i = 0; i < ${#line}; i++)); do
        c=${line:i:1}
        if [[ $c == ' ' ]]; then
            [[ -n $word ]] && COMP_WORDS+=("$word")
            word=""
        elif [[ $c == [=:] ]]; then
            [[ -n $word && $word != +([=:]) ]] && COMP_WORDS+=("$word") && word=""
            word+=$c
        else
            [[ -n $word && $word == +([=:]) ]] && COMP_WORDS+=("$word") && word=""
            word+=$c
        fi
    done
    COMP_WORDS+=("$word")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    _zambbs zambbs "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    ((${#COMPREPLY[@]})) && printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort | paste -sd '|'
}

letters=$(printf '%s=|' {A..Z})
failed=0
passed=0
while IFS=';' read -r line expected; do
    [[ -z $line ]] && continue
    got=$(complete_line "$line")
    if [[ $got == "$expected" ]]; then
        passed=$((passed + 1))
    else
        failed=$((failed + 1))
        printf 'completing "%s": got "%s", expected "%s"\n' "$line" "$got" "$expected"
    fi
done <<TABLE
zambbs -;--batch|--directory=|--drive=|--help|--quiet|--version|--wait|--wait=|-C|-V|-h|-q
zambbs ;--batch|--directory=|--drive=|--help|--quiet|--version|--wait|--wait=|-C|-V|-h|-q
zambbs --q;--quiet
zambbs --batch --wa;--wait|--wait=
zambbs --wait=;
zambbs -C lis;lists
zambbs -C l;lib folder|lists
zambbs -qC lis;lists
zambbs --directory=lis;lists
zambbs --directory lis;lists
zambbs --drive=;${letters%|}
zambbs --drive d;D=
zambbs --drive=e;E=
zambbs --drive=D=lis;listfile|lists
zambbs --drive D=lib;lib folder|lib.iso
zambbs --drive d:=lib.;lib.iso
zambbs --help ;
zambbs -V ;
zambbs -- ;
zambbs -- -;
zambbs --batch -- --q;
zambbs -qqC lis;lists
zambbs -qxC lis;
zambbs -C ~/;~/home
zambbs --drive D=~/;~/home
zambbs --wait ;--batch|--directory=|--drive=|--help|--quiet|--version|--wait|--wait=|-C|-V|-h|-q
TABLE
echo "completion: ${passed} passed, ${failed} failed"
((failed == 0))
