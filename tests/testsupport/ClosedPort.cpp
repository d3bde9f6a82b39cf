/*
 * Listens on a free local port, closes it and returns the number.
 */
#include "ClosedPort.h"

#include <QHostAddress>
#include <QTcpServer>

quint16 closedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}
