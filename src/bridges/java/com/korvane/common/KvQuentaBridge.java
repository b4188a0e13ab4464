package com.korvane.common;

import com.korvane.quenta.QuentaPlayer;

/**
 * A stand-in for a game's native SDK layer, for the host's tests and demo. It answers a few
 * requests the way an SDK wrapper would: at once, later from its own thread, or by throwing.
 *
 *   "echo:TEXT"          answers TEXT at once, on the caller's thread
 *   "login:USER"         answers "login-ok:USER:TOKEN" about 50 ms later, from a Java thread
 *   "count:N"            answers "1" ... "N" from a Java thread, in order
 *   "fail:MESSAGE"       throws an IllegalStateException with MESSAGE
 *   anything else        answers "unknown:" + the request
 */
public final class KvQuentaBridge {
    private static volatile String receiverObject;
    private static volatile String receiverMethod;

    private KvQuentaBridge() {}

    public static void setReceiver(String objectName, String methodName) {
        receiverObject = objectName;
        receiverMethod = methodName;
    }

    public static void receiveFromQuenta(String request) {
        if (request.startsWith("echo:")) {
            answer(request.substring(5));
        } else if (request.startsWith("login:")) {
            final String user = request.substring(6);
            Thread t = new Thread(() -> {
                try {
                    Thread.sleep(50);
                } catch (InterruptedException e) {
                    Thread.currentThread().interrupt();
                }
                answer("login-ok:" + user + ":" + Integer.toHexString(user.hashCode()));
            }, "sdk-login");
            t.setDaemon(true);
            t.start();
        } else if (request.startsWith("count:")) {
            final int n = Integer.parseInt(request.substring(6));
            Thread t = new Thread(() -> {
                for (int i = 1; i <= n; ++i)
                    answer(Integer.toString(i));
            }, "sdk-count");
            t.setDaemon(true);
            t.start();
        } else if (request.startsWith("fail:")) {
            throw new IllegalStateException(request.substring(5));
        } else {
            answer("unknown:" + request);
        }
    }

    private static void answer(String text) {
        String object = receiverObject;
        String method = receiverMethod;
        if (object != null && method != null)
            QuentaPlayer.sendMessage(object, method, text);
    }
}
