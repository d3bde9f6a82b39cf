#!/bin/sh
# Starts the installed program from its program folder.
exec /opt/varnelle/Varnelle "$@"
