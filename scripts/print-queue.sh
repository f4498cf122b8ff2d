#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# A private print server for the printing tests: a cupsd of its own with its configuration,
# spool and logs in FOLDER, and one PDF queue (the cups-pdf backend) made its default. The
# PDF files the queue prints land in FOLDER/pdf. The machine's own print service and its
# settings are not touched: cups-pdf reads its settings from a fixed file, so the server
# runs in a mount namespace of its own in which that file is ours.
#
#   scripts/print-queue.sh start FOLDER   starts the server; prints the CUPS_SERVER value
#                                         (the server's socket) and FOLDER/cupsd.pid holds
#                                         its process id
#   scripts/print-queue.sh start-empty FOLDER   the same server without any queue
#   scripts/print-queue.sh stop FOLDER    ends the server started in FOLDER
#
# FOLDER/log/page_log has one line per printed page and job: "JOB|JOB NAME|PAGE|COPIES".
#
# Needs root (cups-pdf refuses to run otherwise), cupsd, lpadmin and printer-driver-cups-pdf.
set -euo pipefail

usage() { echo "usage: $0 start|stop FOLDER" >&2; exit 2; }
[ $# -eq 2 ] || usage
action=$1
dir=$(realpath -m "$2")
queue=LumivelPdf
socket=$dir/cups.sock

stop_server() {
    [ -f "$dir/cupsd.pid" ] || return 0
    pid=$(cat "$dir/cupsd.pid")
    if kill "$pid" 2>/dev/null; then
        for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
        kill -9 "$pid" 2>/dev/null || true
    fi
    rm -f "$dir/cupsd.pid"
}

case $action in
stop) stop_server; exit 0 ;;
start | start-empty) ;;
*) usage ;;
esac

if [ "$(id -u)" -ne 0 ]; then
    echo "$0: the PDF printer (cups-pdf) needs root; run the printing tests as root" >&2
    exit 1
fi
for tool in cupsd lpadmin lpstat unshare; do
    command -v "$tool" >/dev/null || { echo "$0: $tool is missing" >&2; exit 1; }
done
ppd=/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd
[ -f "$ppd" ] || { echo "$0: $ppd is missing (printer-driver-cups-pdf)" >&2; exit 1; }

mkdir -p "$dir"/{etc/ppd,spool,tmp,cache,state,log,pdf,cups-pdf-spool}
# Filters run as the print service's own user: it must reach the folders.
chmod 755 "$dir" "$dir"/*
chmod 1777 "$dir/tmp" "$dir/pdf"

cat >"$dir/etc/cupsd.conf" <<CONF
LogLevel warn
PageLogFormat %j|%{job-name}|%P|%C
Listen $socket
Browsing Off
WebInterface No
DefaultAuthType None
DefaultPolicy open
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy open>
  <Limit All>
    Order allow,deny
    Allow all
  </Limit>
</Policy>
CONF

cat >"$dir/etc/cups-files.conf" <<CONF
ServerRoot $dir/etc
RequestRoot $dir/spool
TempDir $dir/tmp
CacheDir $dir/cache
StateDir $dir/state
ServerBin /usr/lib/cups
DataDir /usr/share/cups
DocumentRoot /usr/share/cups/doc-root
AccessLog $dir/log/access_log
ErrorLog $dir/log/error_log
PageLog $dir/log/page_log
SystemGroup root
Sandboxing Relaxed
CONF

cat >"$dir/cups-pdf.conf" <<CONF
Out $dir/pdf
AnonDirName $dir/pdf
Spool $dir/cups-pdf-spool
Log $dir/log
LogType 3
Grp root
CONF

stop_server
# The namespace's copy of /etc/cups/cups-pdf.conf is ours; the machine keeps its own.
unshare --mount --propagation private sh -c \
    'mount --bind "$1" /etc/cups/cups-pdf.conf && exec cupsd -f -c "$2" -s "$3"' \
    sh "$dir/cups-pdf.conf" "$dir/etc/cupsd.conf" "$dir/etc/cups-files.conf" \
    >"$dir/log/cupsd.out" 2>&1 </dev/null &
echo $! >"$dir/cupsd.pid"

for _ in $(seq 100); do
    [ -S "$socket" ] && lpstat -h "$socket" -r >/dev/null 2>&1 && break
    if ! kill -0 "$(cat "$dir/cupsd.pid")" 2>/dev/null; then
        echo "$0: cupsd did not start; see $dir/log" >&2
        cat "$dir/log/cupsd.out" "$dir/log/error_log" >&2 2>/dev/null || true
        exit 1
    fi
    sleep 0.1
done
if [ "$action" = start ]; then
    lpadmin -h "$socket" -p "$queue" -v cups-pdf:/ -P "$ppd" -E >>"$dir/log/lpadmin.out" 2>&1
    lpadmin -h "$socket" -d "$queue" >>"$dir/log/lpadmin.out" 2>&1
fi
echo "$socket"
