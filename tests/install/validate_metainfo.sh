#!/bin/sh
# The software-centre entries pass appstreamcli's checks, without the
# network (screenshot addresses are not fetched). Skipped (77) without
# appstream.
#   validate_metainfo.sh FILE.metainfo.xml...
command -v appstreamcli >/dev/null 2>&1 || { echo "appstreamcli is not installed"; exit 77; }
exec appstreamcli validate --no-net --pedantic "$@"
